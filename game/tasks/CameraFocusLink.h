#pragma once
// The close-up shot of a workshop job: the `CameraFocus` component on the job's own object,
// reached by its registered type name and operations so the jobs stay apart from the camera rig
// at compile time. A job without one simply gets no close-up.

#include "engine/core/Ref.h"

#include <string_view>

namespace tq {
class Behaviour;
class GameObject;
} // namespace tq

class CameraFocusLink {
public:
  static constexpr std::string_view kType = "CameraFocus";

  /// Takes the CameraFocus on `object` (none when it has none or the type is not registered).
  void Find(const tq::GameObject& object);
  /// True when a shot is at hand.
  bool Found() const { return static_cast<bool>(m_focus); }
  /// Sets one of the shot's bool fields (OffControls, OnControls, EndManually) by name.
  void SetFlag(std::string_view field, bool value);
  /// Starts the shot.
  void Focus();
  /// Ends a shot started with EndManually set.
  void FocusEnd();

private:
  void Call(std::string_view operation);
  tq::Ref<tq::Behaviour> m_focus;
};
