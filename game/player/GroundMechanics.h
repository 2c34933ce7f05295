#pragma once
// The player's root-motion character controller: the walk and run clips' root motion gives the
// horizontal speed; this class adds ground detection (two rays, in front of and behind the feet),
// the vertical snap to the floor, the extra turn, jumping, extra gravity in the air, a forward
// obstacle stop and the animation parameters.
//
// It has no frame callback: ControllerInputManager calls Move once per rendered frame from the
// tick broadcast, and the animation system calls OnAnimatorMove after each evaluation. Init runs
// once from ChManager after the character's avatar is in place; Move must not run before it.
// A step costs three ray casts and allocates nothing.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/LayerMask.h"

#include <glm/vec3.hpp>

namespace tq {
class Animator;
class CapsuleCollider;
class GrounderIK;
class Rigidbody;
class Transform;
class TypeRegistry;
} // namespace tq

class GroundMechanics final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  /// Layer-0 state in which a jump is accepted.
  static constexpr const char* kGroundedState = "Grounded";
  /// Damping time of the float animation parameters, seconds.
  static constexpr float kDampTime = 0.1f;
  /// Rate of the vertical snap to the floor, per second.
  static constexpr float kSnapRate = 15.0f;

  bool CanMoveForward = false;              ///< the last forward obstacle test; mirrored into "CanMove"
  float m_MovingTurnSpeed = 360.0f;         ///< extra turn, degrees/s per radian, at full forward amount
  float m_StationaryTurnSpeed = 180.0f;     ///< the same at zero forward amount
  float m_JumpPower = 12.0f;                ///< vertical take-off speed, m/s
  float m_JumpPowerForward = 5.0f;          ///< forward air push, m/s², times the forward amount
  float m_GravityMultiplier = 2.0f;         ///< gravity factor in the air
  float m_MoveSpeedMultiplier = 1.0f;       ///< factor on the root-motion travel
  float m_AnimSpeedMultiplier = 1.0f;       ///< playback speed while grounded and moving
  float m_GroundCheckDistance = 0.2f;       ///< height above the feet where the ground rays start, metres
  float m_GroundCheckDistanceOffset = 0.1f; ///< extra ray length below the feet, metres
  float MinDistance = 0.2f;                 ///< ground rays' spread in front and behind, standing
  float MaxDistance = 0.5f;                 ///< the same at full forward amount
  tq::LayerMask GroundMask;                 ///< layers the ground rays hit
  tq::LayerMask ForwardMask;                ///< layers that block the forward obstacle ray
  float ForwarCastHeight = 0.0f;            ///< height of the obstacle ray above the feet, metres
  float ForwarCastDistance = 0.0f;          ///< length of the obstacle ray, metres

  /// Caches the components and the ground-check distances. ChManager, once, after the avatar.
  void Init();
  /// One locomotion step: `move` is a world direction whose length is the speed fraction (0..1).
  /// ControllerInputManager, once per frame.
  void Move(glm::vec3 move, bool jump);
  /// Turns this evaluation's root-motion travel into body velocity. The animation system.
  void OnAnimatorMove() override;

  /// True once Init has run.
  bool Initialised() const { return m_Transform != nullptr; }
  bool IsGrounded() const { return m_IsGrounded; }
  float ForwardAmount() const { return m_ForwardAmount; }
  float TurnAmount() const { return m_TurnAmount; }
  const glm::vec3& GroundNormal() const { return m_GroundNormal; }
  /// Ground points under the two rays of the last check (the body position where a ray missed).
  const glm::vec3& ForwardGroundPoint() const { return ForwardPosition; }
  const glm::vec3& BackwardGroundPoint() const { return BackwardPositon; }
  tq::Animator* CharacterAnimator() const { return m_Animator; }

private:
  void Grounded();
  void HandleGroundedMovement(bool jump);
  void HandleAirborneMovement();
  bool CanMove(const glm::vec3& direction);
  void ApplyExtraTurnRotation();
  void UpdateAnimator(const glm::vec3& move);

  tq::Rigidbody* m_Rigidbody = nullptr;
  tq::Animator* m_Animator = nullptr;
  bool m_IsGrounded = false;
  float m_TurnAmount = 0.0f;
  float m_ForwardAmount = 0.0f;
  float m_OrigGroundCheckDistance = 0.0f;
  float m_OrigGroundCheckOffsetDistance = 0.0f;
  glm::vec3 m_GroundNormal{0.0f};
  tq::CapsuleCollider* m_Capsule = nullptr;
  tq::Transform* m_Transform = nullptr;
  glm::vec3 ForwardPosition{0.0f};
  glm::vec3 BackwardPositon{0.0f};
  tq::Ref<tq::GrounderIK> m_Grounder;
};
