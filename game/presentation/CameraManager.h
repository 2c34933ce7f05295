#pragma once
// The camera rig's scene manager: feeds the gameplay orbit camera with touch, mouse or gamepad
// input each frame (nothing while the player has no control), switches the brain's default
// blend on request, keeps the camera animation controllers that play the shake, and culls
// render layer 11 beyond 35 metres.
//
// Touch (GameManager.Mobile): a finger moving on the right 60 % of the screen, not over the UI,
// turns the camera by 0.1 x its pixel movement per frame; a resting finger keeps the last turn
// going; lifting a finger outside the UI stops it. Desktop: the mouse while the middle button is
// held. The right stick ("Camera X" / "Camera Y") adds to either.
//
// A scene manager (find-on-demand Instance, Init from the init broadcast unless
// InitFromGameManager is false) and a tick client while enabled.

#include "engine/camera/CameraBlendDefinition.h"
#include "engine/core/Ref.h"
#include "game/core/IUpdateOptimizer.h"
#include "game/core/Manager.h"

#include <glm/vec2.hpp>
#include <vector>

namespace tq {
class Animator;
class Camera;
class CameraBrain;
class OrbitCamera;
class Transform;
class TypeRegistry;
} // namespace tq

class ControllerInputManager;
class GameManager;

class CameraManager final : public Manager<CameraManager>, public IUpdateOptimizer {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr const char* kShakeState = "HitCamera";
  static constexpr int kFarCulledLayer = 11;
  static constexpr float kFarCulledDistance = 35.0f;
  static constexpr float kTouchScale = 0.1f;
  static constexpr float kTouchLeftEdge = 2.5f; ///< fingers left of width / 2.5 never turn it
  static constexpr const char* kStickX = "Camera X";
  static constexpr const char* kStickY = "Camera Y";

  bool InitFromGameManager = true;
  tq::Ref<tq::Transform> Target;                      ///< stored by SetTarget; nothing reads it
  tq::Ref<tq::CameraBrain> CameraBrain;               ///< the brain on the rendering camera
  tq::Ref<tq::OrbitCamera> MainCamera;                ///< the gameplay orbit camera
  tq::Ref<tq::Camera> camera;                         ///< the rendering camera, found at Init
  tq::Ref<GameManager> gameManager;                   ///< cached at Init
  bool focus = false;                                 ///< nothing reads or writes it
  std::vector<tq::Ref<tq::Animator>> CameraAnimators; ///< controllers that play the shake
  tq::Ref<ControllerInputManager> Controller;         ///< the player's input, read for CanControl

  /// The scene's rig, found on demand.
  static CameraManager* Instance();

  /// Plays "HitCamera" on every controller of CameraAnimators. Scene event lists.
  void Shake();
  /// Adds `a` unless it is already there. Close-ups.
  void AddCameraAnimator(tq::Animator* a);
  /// Sets the orbit camera's heading to `X` degrees at once.
  void CameraRotateTo(float X);
  /// Stores `t` in Target.
  void SetTarget(tq::Transform* t);
  /// Sets the brain's default blend. Dialogue.
  void BlendModeChange(const tq::CameraBlendDefinition& Blend);

  void AddUpdate() override;
  void RemoveUpdate() override;
  /// The per-frame orbit input.
  void TickUpdate() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  /// Wiring at scene start: the hub, the orbit camera's inputs, the player's control input, the
  /// cull distances. The init broadcast (or the start step).
  void Init();

private:
  void CameraInputCheck();
  void WriteInput(float x, float y);

  glm::vec2 m_touch{0.0f}; // the last moved finger's turn, kept while it rests
};
