/*
 * Moves the player by combining ray casts, animation root motion and a rigidbody. Init caches the
 * components; each Move then checks the ground, handles a jump or the air, tests for an obstacle,
 * turns the character and updates the animator. OnAnimatorMove later converts the clip's travel
 * into body velocity. The steps share m_IsGrounded, which decides who owns the motion: the floor
 * snap and root motion on the ground, physics in the air.
 */
#include "game/player/GroundMechanics.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ik/GrounderIK.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

using tq::RigidbodyConstraints;

// The clamp matters to the callers: a backward move has a negative forward amount and gets `a`,
// and a long frame cannot overshoot the floor.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Lands exactly on the target once it is within one step, so the value does not oscillate around
// it.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// A zero vector stays zero instead of turning into NaNs.
glm::vec3 Normalised(const glm::vec3& v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

// Removes the part of v along the normal. Dividing by the squared length means the normal need not
// be unit length, and a zero normal, as before the first front hit, returns v unchanged.
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& normal) {
  const float sq = glm::dot(normal, normal);
  if (sq < 1e-12f) return v;
  return v - normal * (glm::dot(v, normal) / sq);
}

const glm::vec3 kDown{0.0f, -1.0f, 0.0f};

} // namespace

void GroundMechanics::Init() {
  tq::GameObject& self = GetGameObject();
  m_Animator = self.GetComponent<tq::Animator>();
  m_Rigidbody = self.GetComponent<tq::Rigidbody>();
  m_Capsule = self.GetComponent<tq::CapsuleCollider>();
  m_Grounder = self.GetComponentInChildren<tq::GrounderIK>(true);
  // Leaving here keeps m_Transform null, which is what makes Move and OnAnimatorMove do nothing
  // after a failed Init.
  if (!m_Animator || !m_Rigidbody) {
    tq::Log::Error("GroundMechanics on '{}' needs an Animator and a Rigidbody on the same object", self.Name());
    return;
  }
  m_Rigidbody->useGravity = true;
  // Turning is written straight to the transform, so physics must not tip or spin the body as
  // well.
  m_Rigidbody->constraints = RigidbodyConstraints::FreezeRotation;
  m_Transform = &GetTransform();
  // Jumping overwrites the live distances, and falling restores them from these copies. Init must
  // therefore run while they hold their configured values, not in mid-jump.
  m_OrigGroundCheckDistance = m_GroundCheckDistance;
  m_OrigGroundCheckOffsetDistance = m_GroundCheckDistanceOffset;
}

void GroundMechanics::Move(glm::vec3 move, bool jump) {
  if (!m_Transform) return; // Init has not run (or failed and said so)
  if (glm::length(move) > 1.0f) move = glm::normalize(move);
  move = m_Transform->InverseTransformDirection(move);
  Grounded();
  move = ProjectOnPlane(move, m_GroundNormal);
  // The order matters: Grounded has just refreshed m_IsGrounded, and an accepted jump clears it
  // again, so the steps below already treat the take-off frame as airborne.
  if (m_IsGrounded)
    HandleGroundedMovement(jump);
  else
    HandleAirborneMovement();
  CanMoveForward = CanMove(m_Transform->Forward());
  // An obstacle cancels only the forward share. The turn below still uses the full move, so a
  // blocked character can turn away.
  m_ForwardAmount = CanMoveForward ? move.z : 0.0f;
  // Radians from straight ahead: x = 1, z = 1 gives about 0.785, and a zero move gives 0.
  m_TurnAmount = std::atan2(move.x, move.z);
  ApplyExtraTurnRotation();
  UpdateAnimator(move);
  if (!m_IsGrounded)
    m_Rigidbody->AddForce(m_Transform->Forward() * m_JumpPowerForward * m_ForwardAmount, tq::ForceMode::Acceleration);
}

void GroundMechanics::Grounded() {
  tq::PhysicsSystem* physics = tq::PhysicsSystem::Of(*this);
  const glm::vec3 p = m_Transform->Position();
  const glm::vec3 forward = m_Transform->Forward();
  // Uses the forward amount of the previous step, as Move sets the new one later. At 0.5 the
  // default spread is 0.35 m each way.
  const float d = Lerp(MinDistance, MaxDistance, m_ForwardAmount);
  // Starting above the feet lets the rays find a floor the body has sunk into slightly. By default
  // they start 0.2 m up and are 0.3 m long, so they reach 0.1 m below.
  const glm::vec3 start = p + glm::vec3(0.0f, m_GroundCheckDistance, 0.0f);
  const float length = m_GroundCheckDistance + m_GroundCheckDistanceOffset;
  // A ray that misses counts as ground at the body's own height: if only the front one hits, 0.1 m
  // lower, the target is 0.05 m lower.
  ForwardPosition = p;
  BackwardPositon = p;
  bool front = false, back = false;
  if (physics) {
    tq::RaycastHit hit;
    front = physics->Raycast(start + forward * d, kDown, hit, length, GroundMask);
    if (front) {
      ForwardPosition = hit.point;
      // Only the front ray updates the normal; when it misses, the last one is kept.
      m_GroundNormal = hit.normal;
    }
    back = physics->Raycast(start - forward * d, kDown, hit, length, GroundMask);
    if (back) BackwardPositon = hit.point;
  }
  const bool grounded = front || back;
  if (grounded) {
    const float target = (ForwardPosition.y + BackwardPositon.y) * 0.5f;
    // At 60 frames per second this closes a quarter of the gap per frame; frames of 1/15 s or
    // longer close it completely.
    const float y = Lerp(p.y, target, tq::Time::DeltaTime() * kSnapRate);
    if (y != p.y) m_Transform->SetPosition({p.x, y, p.z});
  }
  m_IsGrounded = grounded;
  m_Animator->applyRootMotion = grounded;
  // The weight moves by 2 per second, so going from 1 to 0.5 on leaving the ground takes a quarter
  // of a second.
  if (tq::GrounderIK* grounder = m_Grounder.Get())
    grounder->weight = MoveTowards(grounder->weight, grounded ? 1.0f : 0.5f, 2.0f * tq::Time::DeltaTime());
  // On the ground the snap owns the height, so the body's Y is frozen against gravity; in the air
  // only that flag is cleared and the rotation freeze stays.
  if (grounded)
    m_Rigidbody->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY;
  else
    m_Rigidbody->constraints = m_Rigidbody->constraints & ~RigidbodyConstraints::FreezePositionY;
}

void GroundMechanics::HandleGroundedMovement(bool jump) {
  if (!jump || !m_IsGrounded) return;
  // A press during any other layer-0 state is dropped, not queued, since the caller clears its
  // flag after each Move.
  if (!m_Animator->GetCurrentAnimatorStateInfo(0).IsName(kGroundedState)) return;
  // The body is still at floor height in the next step; rays of normal length would find the
  // floor, freeze Y again and cancel the jump.
  m_GroundCheckDistance = 0.0f;
  m_GroundCheckDistanceOffset = 0.0f;
  // Grounded froze Y earlier in this same step, so it has to be released for the take-off speed to
  // act.
  m_Rigidbody->constraints = m_Rigidbody->constraints & ~RigidbodyConstraints::FreezePositionY;
  const glm::vec3 v = m_Rigidbody->Velocity();
  m_Rigidbody->SetVelocity({v.x, m_JumpPower, v.z});
  m_IsGrounded = false;
  m_Animator->applyRootMotion = false;
}

void GroundMechanics::HandleAirborneMovement() {
  const tq::PhysicsSystem* physics = tq::PhysicsSystem::Of(*this);
  const glm::vec3 gravity = physics ? physics->Gravity() : glm::vec3(0.0f, -9.81f, 0.0f);
  // Gravity already acts once through useGravity, so only the excess is added: a factor of 2 with
  // -9.81 adds another -9.81 on y, and a factor of 1 adds nothing.
  m_Rigidbody->AddForce(gravity * m_GravityMultiplier - gravity, tq::ForceMode::Force);
  // While rising, the tiny distances keep the rays from catching the floor just left; once
  // falling, the saved ones return so that landing is detected.
  if (m_Rigidbody->Velocity().y < 0.0f) {
    m_GroundCheckDistance = m_OrigGroundCheckDistance;
    m_GroundCheckDistanceOffset = m_OrigGroundCheckOffsetDistance;
  } else {
    m_GroundCheckDistance = 0.01f;
    m_GroundCheckDistanceOffset = 0.01f;
  }
}

bool GroundMechanics::CanMove(const glm::vec3& direction) {
  tq::PhysicsSystem* physics = tq::PhysicsSystem::Of(*this);
  // A zero, negative or NaN length switches the obstacle test off, and the way then counts as
  // free.
  if (!physics || !(ForwarCastDistance > 0.0f)) return true;
  tq::RaycastHit hit;
  const glm::vec3 origin = m_Transform->Position() + glm::vec3(0.0f, ForwarCastHeight, 0.0f);
  return !physics->Raycast(origin, direction, hit, ForwarCastDistance, ForwardMask,
                           tq::QueryTriggerInteraction::Ignore);
}

void GroundMechanics::ApplyExtraTurnRotation() {
  if (!m_IsGrounded) return;
  const float turnSpeed = Lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, m_ForwardAmount);
  // With the default speeds, a turn amount of 0.5 at forward amount 0.5 gives 0.5 * 270 = 135
  // degrees per second.
  const float degrees = m_TurnAmount * turnSpeed * tq::Time::DeltaTime();
  if (degrees == 0.0f) return;
  const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
  // Multiplying on the right turns about the character's own up axis; normalising stops rounding
  // errors from building up over many frames.
  m_Transform->SetRotation(glm::normalize(m_Transform->Rotation() * turn));
}

void GroundMechanics::UpdateAnimator(const glm::vec3& move) {
  const float dt = tq::Time::DeltaTime();
  m_Animator->SetFloat("Forward", m_ForwardAmount, kDampTime, dt);
  m_Animator->SetFloat("Turn", m_TurnAmount, kDampTime, dt);
  m_Animator->SetBool("OnGround", m_IsGrounded);
  m_Animator->SetBool("CanMove", CanMoveForward);
  const glm::vec3 velocity = m_Rigidbody->Velocity();
  // Normalised velocities make the jump parameters directions between -1 and 1, not speeds: a
  // purely vertical rise gives "JumpHeight" 1 whatever the jump power.
  const glm::vec3 vw = Normalised(velocity);
  const glm::vec3 vl = Normalised(m_Transform->InverseTransformDirection(velocity));
  m_Animator->SetFloat("JumpHeight", m_IsGrounded ? 0.0f : vw.y, kDampTime, dt);
  m_Animator->SetFloat("JumpForward", m_IsGrounded ? 0.0f : vl.z, kDampTime, dt);
  m_Animator->speed = m_IsGrounded && glm::length(move) > 0.0f ? m_AnimSpeedMultiplier : 1.0f;
}

void GroundMechanics::OnAnimatorMove() {
  // In the air the velocity belongs to the jump and gravity, so root motion must not overwrite it.
  if (!m_Transform || !m_IsGrounded) return;
  const float dt = tq::Time::DeltaTime();
  if (!(dt > 0.0f)) return;
  // Travel over time gives speed: 0.05 m in a 1/60 s frame is 3 m/s. The vertical part is dropped
  // because Grounded sets the height.
  glm::vec3 v = m_Animator->DeltaPosition() * m_MoveSpeedMultiplier / dt;
  v.y = 0.0f;
  m_Rigidbody->SetVelocity(v);
}

// The two ground-check distances have to be loaded before Init runs, since it copies them as the
// values to restore.
void GroundMechanics::Reflect(tq::TypeRegistry& r) {
  r.Register<GroundMechanics, tq::Behaviour>("GroundMechanics")
      .Field("CanMoveForward", &GroundMechanics::CanMoveForward)
      .Field("m_MovingTurnSpeed", &GroundMechanics::m_MovingTurnSpeed)
      .Field("m_StationaryTurnSpeed", &GroundMechanics::m_StationaryTurnSpeed)
      .Field("m_JumpPower", &GroundMechanics::m_JumpPower)
      .Field("m_JumpPowerForward", &GroundMechanics::m_JumpPowerForward)
      .Field("m_GravityMultiplier", &GroundMechanics::m_GravityMultiplier)
      .Field("m_MoveSpeedMultiplier", &GroundMechanics::m_MoveSpeedMultiplier)
      .Field("m_AnimSpeedMultiplier", &GroundMechanics::m_AnimSpeedMultiplier)
      .Field("m_GroundCheckDistance", &GroundMechanics::m_GroundCheckDistance)
      .Field("m_GroundCheckDistanceOffset", &GroundMechanics::m_GroundCheckDistanceOffset)
      .Field("MinDistance", &GroundMechanics::MinDistance)
      .Field("MaxDistance", &GroundMechanics::MaxDistance)
      .Field("GroundMask", &GroundMechanics::GroundMask)
      .Field("ForwardMask", &GroundMechanics::ForwardMask)
      .Field("ForwarCastHeight", &GroundMechanics::ForwarCastHeight)
      .Field("ForwarCastDistance", &GroundMechanics::ForwarCastDistance)
      .Op("Init", &GroundMechanics::Init);
}
