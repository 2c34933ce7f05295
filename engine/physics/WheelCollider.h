#pragma once
// One wheel of a vehicle: a suspension ray cast straight down from its object's position, with a
// spring, a damper and tyre friction. It belongs to the nearest Rigidbody above it (the chassis);
// the wheels of one chassis form one vehicle. Steer, drive and brake it through the inputs below
// (the CarController does); they act on every fixed step until changed.
//
// The object's position is the top of the suspension; at rest the wheel centre hangs up to
// `suspensionDistance` below it. The wheel turns about its object's local X axis.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/WheelHit.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tq {

class Collider;
class PhysicsSystem;
class VehicleRig;

class WheelCollider final : public Behaviour {
public:
  ~WheelCollider() override;

  /// Metres.
  float radius = 0.35f;
  /// Suspension travel in metres.
  float suspensionDistance = 0.3f;
  /// Spring rate in newtons per metre of compression, per wheel.
  float suspensionSpring = 35000.0f;
  /// Damper rate in newton-seconds per metre.
  float suspensionDamper = 4500.0f;
  /// Tyre grip along and across the wheel, 1 = a road tyre (Bullet's vehicle has one friction
  /// limit per wheel: the smaller of the two is used).
  float forwardFriction = 1.0f;
  float sidewaysFriction = 1.0f;

  /// Drive torque in newton-metres; negative drives backwards.
  float motorTorque = 0.0f;
  /// Brake torque in newton-metres (0 or more).
  float brakeTorque = 0.0f;
  /// Steering in degrees about the chassis' up axis, positive turns right.
  float steerAngle = 0.0f;

  /// Revolutions per minute, positive rolling forwards.
  float Rpm() const { return m_rpm; }
  /// Touching the ground after the last fixed step.
  bool IsGrounded() const { return m_grounded; }
  /// Fills `hit` and returns true when grounded.
  bool GetGroundHit(WheelHit& hit) const;
  /// Where the wheel is drawn this frame: centre and rotation (steer and spin), following the
  /// chassis' drawn Transform.
  void GetWorldPose(glm::vec3& position, glm::quat& rotation) const;
  /// Suspension compression 0 (fully out) .. 1 (fully in).
  float Compression() const { return m_compression; }

  void OnEnable() override;
  void OnDisable() override;

  /// Called by the physics system when it goes away.
  void DetachFromPhysics();

private:
  friend class PhysicsSystem;
  friend class VehicleRig;
  PhysicsSystem* m_system = nullptr;
  VehicleRig* m_rig = nullptr;
  int m_index = -1;
  float m_rpm = 0.0f;
  bool m_grounded = false;
  WheelHit m_hit;
  Ref<Collider> m_ground;
  float m_compression = 0.0f;
  // Pose relative to the chassis object (its Transform, not its centre of mass).
  glm::vec3 m_localPosition{0.0f};
  glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool m_posed = false;
  float m_spin = 0.0f; // radians
};

} // namespace tq
