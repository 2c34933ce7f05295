#pragma once
// The workshop's tap router: every new tap the scene's TapManager reports (a touch landing off
// the HUD on phones, a press of the primary mouse button on the desktop) is cast into the scene
// against ScrewsLayerMask. A
// screw goes to its wheel; the engine-bay parts named "Cap", "Bottle", "Spark" and "Spark1" go
// to the oil and spark-plug jobs. Both can apply to one object.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/LayerMask.h"

#include <glm/vec3.hpp>

namespace tq {
class Camera;
class TypeRegistry;
} // namespace tq

class TapManager;

class ChangeWheelsMechnics final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::LayerMask ScrewsLayerMask = tq::LayerMask::Everything(); ///< layers taps can hit (scene)

  /// Takes the camera that draws the scene (the one on the camera brain's object, else the main
  /// camera) and the scene's TapManager. Runs at start; public so the scene can call it after
  /// switching cameras.
  void Init();
  /// Handles one tap at screen pixels (origin bottom-left). Each new tap of a frame; tests.
  void Tap(glm::vec3 TapPosition);

  void Start() override;
  void Update() override;

private:
  tq::Ref<tq::Camera> m_camera;
  tq::Ref<TapManager> m_taps;
  bool m_warnedNoTaps = false;
};
