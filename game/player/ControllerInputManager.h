#pragma once
// The player's control input: once per frame (from the tick broadcast of GameManager) it reads
// the "Horizontal"/"Vertical" axes and the "Jump"/"Run" buttons (keyboard, gamepad and the
// on-screen controls all feed them), turns the stick into a move relative to the gameplay
// camera, and hands it to GroundMechanics. With CanControl false the character gets a zero move
// and no press is read; the camera rig reads the same flag for its orbit input.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/core/IUpdateOptimizer.h"

#include <glm/vec3.hpp>

namespace tq {
class Transform;
class TypeRegistry;
} // namespace tq

class GroundMechanics;

class ControllerInputManager final : public tq::Behaviour, public IUpdateOptimizer {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr const char* kNoCameraWarning =
      "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for "
      "camera-relative controls.";

  /// False while something else has the player (dialogue, close-ups, cutscenes, HUD focus).
  bool CanControl = true;

  /// Writes CanControl. GameManager.SetControlls through the type registry.
  void SetCanControl(bool value) { CanControl = value; }

  void AddUpdate() override;
  void RemoveUpdate() override;
  /// The per-frame input step.
  void TickUpdate() override;

  /// The camera the stick is relative to (nullptr: world axes).
  tq::Transform* CameraReference() const { return m_Cam.Get(); }
  /// The move handed to the character by the last step.
  const glm::vec3& LastMove() const { return m_Move; }
  /// True in run mode (the start), false in walk mode.
  bool RunMode() const { return m_Run; }

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

private:
  tq::Ref<GroundMechanics> m_Character;
  tq::Ref<tq::Transform> m_Cam;
  glm::vec3 m_CamForward{0.0f, 0.0f, 1.0f};
  glm::vec3 m_Move{0.0f};
  bool m_Jump = false;
  bool m_Run = true;
};
