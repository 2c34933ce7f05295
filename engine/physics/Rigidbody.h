#pragma once
// A body the physics world moves: it carries the colliders on its object and below it (down to
// the next Rigidbody). Each fixed step the world integrates it and writes the result to its
// Transform; a Transform moved by code between steps teleports the body there. An interpolating
// body is drawn a little behind its simulated pose, so code that moves its Transform moves the
// simulated pose by the same change (turning a walking character every frame stays smooth).
//
// Fields are read at the start of every fixed step, so scene files and code may change them at
// any time. Velocities and forces go through the methods below. Disabling the behaviour (or
// deactivating the object) takes the body out of the world; its colliders then count as static.

#include "engine/core/Behaviour.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tq {

class PhysicsSystem;
struct BodyRecord;

/// How AddForce and AddTorque read their vector.
enum class ForceMode {
  Force,          ///< newtons (newton-metres), spread over the next fixed step, mass counts
  Acceleration,   ///< metres per second² over the next fixed step, mass ignored
  Impulse,        ///< newton-seconds, applied at once, mass counts
  VelocityChange, ///< metres per second, applied at once, mass ignored
};

/// Axes the body may not move along or turn about (world axes), as bits.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<std::uint32_t>(a) & 0x7Eu);
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(bits)) != 0;
}

/// Whether the drawn Transform is blended between the last two fixed steps.
enum class RigidbodyInterpolation { None, Interpolate };

class TypeRegistry;

class Rigidbody final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  ~Rigidbody() override;

  /// Kilograms (above 0).
  float mass = 1.0f;
  /// Linear damping per second, 0 = none.
  float drag = 0.0f;
  /// Angular damping per second.
  float angularDrag = 0.05f;
  /// Falls under the world's gravity.
  bool useGravity = true;
  /// Moved only by code (Transform or MovePosition); pushes dynamic bodies, is not pushed.
  bool isKinematic = false;
  /// Blend the drawn pose between fixed steps (smooth motion at any frame rate).
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  /// Frozen axes.
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  /// Centre of mass in the object's local axes, metres.
  glm::vec3 centerOfMass{0.0f};
  /// Below this speed (m/s, and the same in rad/s) for two seconds the body falls asleep.
  float sleepThreshold = 0.05f;

  /// Metres per second, world axes.
  glm::vec3 Velocity() const;
  /// Sets the velocity now (frozen axes stay 0) and wakes the body.
  void SetVelocity(const glm::vec3& velocity);
  /// Radians per second about the world axes.
  glm::vec3 AngularVelocity() const;
  void SetAngularVelocity(const glm::vec3& radiansPerSecond);

  /// Pushes through the centre of mass; see ForceMode for units. Wakes the body.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  /// Turns about the world axes; see ForceMode for units. Wakes the body.
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  /// Pushes at a world point (adds the matching torque).
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode = ForceMode::Force);
  /// Velocity of the body at a world point.
  glm::vec3 GetPointVelocity(const glm::vec3& point) const;

  /// World pose of the body as the physics world has it (not interpolated).
  glm::vec3 Position() const;
  glm::quat Rotation() const;
  /// Moves a kinematic body to this pose over the next fixed step (it sweeps and pushes); a
  /// dynamic body is teleported.
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);

  bool IsSleeping() const;
  /// Puts the body to sleep now (until something touches or wakes it).
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

private:
  friend class PhysicsSystem;
  PhysicsSystem* m_system = nullptr;
  BodyRecord* m_record = nullptr;
  // Kept while the body is outside a physics world, handed over when it joins.
  glm::vec3 m_pendingVelocity{0.0f};
  glm::vec3 m_pendingAngularVelocity{0.0f};
};

} // namespace tq
