#pragma once
// The loading panels of the front-end screens: an asynchronous scene load whose progress drives a
// slider and a percentage label until the new scene takes over.

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>
#include <string_view>

namespace tq {
class Slider;
class Text;
} // namespace tq

class LoadingProgress {
public:
  /// The engine's load progress stops here until the scene is ready to switch.
  static constexpr float kReadyProgress = 0.9f;

  /// Slider value for an engine load progress: progress / 0.9, clamped to 0..1.
  static float Fraction(float progress);
  /// Label for an engine load progress: whole percent, at least two digits, then "%" ("05%",
  /// "50%", "100%").
  static std::string Percent(float progress);

  /// Loads scene `scene` asynchronously and shows its progress on `slider` and `label` (either
  /// may be none) each frame until the load is done. A scene outside the build or one that fails
  /// to build logs an error (the engine says why) and leaves the current scene running.
  static tq::Routine Run(std::string scene, tq::Ref<tq::Slider> slider, tq::Ref<tq::Text> label);
};
