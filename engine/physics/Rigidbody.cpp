/*
 * Gives game code a body's velocity, forces, pose and sleep state by passing calls on to the
 * Bullet body held in its record. Enabling joins the world's PhysicsSystem and disabling leaves
 * it. While there is no Bullet body, velocities are kept in pending fields and poses go to the
 * Transform, so setters can be called early. Vectors are checked for NaN and infinity before they
 * reach Bullet, and velocity and force calls do nothing on a kinematic body. MovePosition and
 * MoveRotation only leave a target pose in the record. Bullet's origin is the centre of mass, so
 * poses are converted with the record's comLocal on the way in and out.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/reflect/TypeRegistry.h"

#include <cmath>

namespace tq {

using bullet::ToBt;
using bullet::ToGlm;

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Logs and returns false if even one component is NaN or infinite. Callers return at once, so a
// bad value never enters the simulation, where it would spread to the body's pose.
bool CheckVector(const char* what, const glm::vec3& v) {
  if (Finite(v)) return true;
  Log::Error("Rigidbody.{}: ({}, {}, {}) is not finite; ignored", what, v.x, v.y, v.z);
  return false;
}

// Null both without a record and with a record that has no Bullet body yet, so callers need to
// test only one pointer.
btRigidBody* Bullet(const BodyRecord* record) { return record ? record->rigid.get() : nullptr; }

} // namespace

// Covers a body destroyed while still joined. After OnDisable m_system is null, so Remove is not
// called a second time.
Rigidbody::~Rigidbody() {
  if (m_system) m_system->Remove(*this);
}

// A second call while joined does nothing, so the body is added once. Without physics in the world
// m_system stays null and a later enable tries again.
void Rigidbody::OnEnable() {
  if (m_system) return;
  m_system = PhysicsSystem::Of(*this);
  if (m_system) m_system->Add(*this);
}

void Rigidbody::OnDisable() {
  if (!m_system) return;
  PhysicsSystem* system = m_system;
  // Cleared before Remove, so that a call coming back here in the meantime finds the body already
  // gone and returns.
  m_system = nullptr;
  system->Remove(*this);
}

glm::vec3 Rigidbody::Velocity() const {
  const btRigidBody* r = Bullet(m_record);
  return r ? ToGlm(r->getLinearVelocity()) : m_pendingVelocity;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (!CheckVector("SetVelocity", velocity)) return;
  btRigidBody* r = Bullet(m_record);
  // Kept as given: neither the constraints nor isKinematic is applied to the pending value.
  // Velocity() reads it back until a Bullet body exists.
  if (!r) {
    m_pendingVelocity = velocity;
    return;
  }
  if (isKinematic) return;
  // The constraints field, not Bullet's copy of it: code that frees an axis and sets a velocity
  // along it in the same frame (a jump) must keep that velocity.
  auto free = [&](RigidbodyConstraints bit) { return HasAny(constraints, bit) ? 0.0f : 1.0f; };
  // A factor of 0 on a frozen axis and 1 on a free one: with only FreezePositionY set, (3, 5, 0)
  // becomes (3, 0, 0).
  const btVector3 factor(free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                         free(RigidbodyConstraints::FreezePositionZ));
  r->setLinearVelocity(ToBt(velocity) * factor);
  // Bullet does not move a sleeping body, so without this the new velocity would have no effect
  // until something else woke it.
  r->activate(true);
}

glm::vec3 Rigidbody::AngularVelocity() const {
  const btRigidBody* r = Bullet(m_record);
  return r ? ToGlm(r->getAngularVelocity()) : m_pendingAngularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& radiansPerSecond) {
  if (!CheckVector("SetAngularVelocity", radiansPerSecond)) return;
  btRigidBody* r = Bullet(m_record);
  if (!r) {
    m_pendingAngularVelocity = radiansPerSecond;
    return;
  }
  if (isKinematic) return;
  // Here Bullet's own angular factor masks the frozen axes, so a change to the constraints field
  // counts once it has been handed to Bullet.
  r->setAngularVelocity(ToBt(radiansPerSecond) * r->getAngularFactor());
  r->activate(true);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!CheckVector("AddForce", force)) return;
  btRigidBody* r = Bullet(m_record);
  // An impulse is divided by the mass to become a velocity: (0, 10, 0) on a mass of 2 adds (0, 5,
  // 0). With a mass of zero or less it is dropped. Force and Acceleration are dropped too, since
  // they need a step to act over.
  if (!r) {
    // Before the body joins a world only the instant modes can be kept.
    if (mode == ForceMode::VelocityChange)
      m_pendingVelocity += force;
    else if (mode == ForceMode::Impulse && mass > 0)
      m_pendingVelocity += force / mass;
    return;
  }
  if (isKinematic) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
  // Bullet sums forces and applies them over the next step, so Velocity() does not change yet. The
  // impulse modes below change it at once.
  case ForceMode::Force:
    r->applyCentralForce(f);
    break;
  case ForceMode::Acceleration:
    // Multiplied by the mass so that Bullet's division by it cancels out: an acceleration of (0,
    // 2, 0) on a mass of 3 becomes a force of (0, 6, 0). The lower bound keeps a zero or negative
    // mass from cancelling or reversing the push.
    r->applyCentralForce(f * std::max(mass, 1e-4f));
    break;
  case ForceMode::Impulse:
    r->applyCentralImpulse(f);
    break;
  case ForceMode::VelocityChange:
    r->applyCentralImpulse(f * std::max(mass, 1e-4f));
    break;
  }
  r->activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!CheckVector("AddTorque", torque)) return;
  btRigidBody* r = Bullet(m_record);
  // Unlike AddForce, nothing is kept for later: without a Bullet body the torque is dropped in
  // every mode.
  if (!r || isKinematic) return;
  const btVector3 t = ToBt(torque);
  // Acceleration and velocity change are mass-free: scale by the inertia about each world axis.
  auto inertiaTimes = [&](const btVector3& v) {
    // Bullet stores the inverse inertia, so it is inverted back. The full matrix is needed because
    // a turned body can have off-diagonal terms. With an inertia of 2 about each axis, (0, 3, 0)
    // becomes (0, 6, 0).
    const btMatrix3x3& inverse = r->getInvInertiaTensorWorld();
    btMatrix3x3 inertia = inverse.inverse();
    return inertia * v;
  };
  switch (mode) {
  case ForceMode::Force:
    r->applyTorque(t);
    break;
  case ForceMode::Acceleration:
    r->applyTorque(inertiaTimes(t));
    break;
  case ForceMode::Impulse:
    r->applyTorqueImpulse(t);
    break;
  case ForceMode::VelocityChange:
    r->applyTorqueImpulse(inertiaTimes(t));
    break;
  }
  r->activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode) {
  if (!CheckVector("AddForceAtPosition", force) || !CheckVector("AddForceAtPosition", point)) return;
  btRigidBody* r = Bullet(m_record);
  if (!r || isKinematic) return;
  // Bullet takes the point as an offset from the centre of mass in world axes: centre (1, 0, 0)
  // and point (1, 0, 2) give (0, 0, 2). A zero offset pushes without turning.
  const btVector3 offset = ToBt(point) - r->getCenterOfMassPosition();
  // Only the mass is cancelled out in the mass-free modes; the spin that results still depends on
  // the inertia.
  const float scale =
      (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? std::max(mass, 1e-4f) : 1;
  const btVector3 f = ToBt(force) * scale;
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
    r->applyForce(f, offset);
  else
    r->applyImpulse(f, offset);
  r->activate(true);
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& point) const {
  const btRigidBody* r = Bullet(m_record);
  if (!r) return m_pendingVelocity;
  // Linear velocity plus spin cross offset: (1, 0, 0) with a spin of (0, 2, 0) at offset (0, 0, 1)
  // gives (3, 0, 0). Despite the name of Bullet's function, the offset is in world axes.
  return ToGlm(r->getVelocityInLocalPoint(ToBt(point) - r->getCenterOfMassPosition()));
}

glm::vec3 Rigidbody::Position() const {
  const btRigidBody* r = Bullet(m_record);
  if (!r) return GetTransform().Position();
  const glm::quat rotation = ToGlm(r->getWorldTransform().getRotation());
  // Takes the turned centre-of-mass offset off Bullet's origin to get the object's position:
  // origin (0, 5, 0), no rotation and comLocal (0, -1, 0) give (0, 6, 0). This is the simulated
  // pose, which can differ from the Transform of an interpolating body.
  return ToGlm(r->getWorldTransform().getOrigin()) - rotation * m_record->comLocal;
}

glm::quat Rigidbody::Rotation() const {
  const btRigidBody* r = Bullet(m_record);
  return r ? glm::normalize(ToGlm(r->getWorldTransform().getRotation())) : GetTransform().Rotation();
}

void Rigidbody::MovePosition(const glm::vec3& position) {
  if (!CheckVector("MovePosition", position)) return;
  if (!m_record || !m_record->rigid) {
    GetTransform().SetPosition(position);
    return;
  }
  // Builds on a target already waiting, so that a MoveRotation made just before is kept and not
  // overwritten with the current rotation.
  btTransform target = m_record->hasKinematicTarget ? m_record->kinematicTarget : m_record->rigid->getWorldTransform();
  const glm::quat rotation = ToGlm(target.getRotation());
  target.setOrigin(ToBt(position + rotation * m_record->comLocal));
  m_record->kinematicTarget = target;
  // The body has not moved yet: Position() returns the old pose until the target has been used.
  m_record->hasKinematicTarget = true;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
  // A length near zero is refused because normalising would divide by it.
  if (!std::isfinite(rotation.w) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
      !std::isfinite(rotation.z) || glm::length(rotation) < 1e-6f) {
    Log::Error("Rigidbody.MoveRotation: the rotation is not a finite, non-zero quaternion; ignored");
    return;
  }
  const glm::quat q = glm::normalize(rotation);
  if (!m_record || !m_record->rigid) {
    GetTransform().SetRotation(q);
    return;
  }
  btTransform target = m_record->hasKinematicTarget ? m_record->kinematicTarget : m_record->rigid->getWorldTransform();
  // The object's position is recovered with the old rotation and the offset put back with the new
  // one, so the object turns about its own origin and not its centre of mass. At position zero
  // with comLocal (1, 0, 0), a quarter turn about Z moves Bullet's origin from (1, 0, 0) to (0, 1,
  // 0).
  const glm::vec3 position = ToGlm(target.getOrigin()) - ToGlm(target.getRotation()) * m_record->comLocal;
  target.setRotation(ToBt(q));
  target.setOrigin(ToBt(position + q * m_record->comLocal));
  m_record->kinematicTarget = target;
  m_record->hasKinematicTarget = true;
}

// False without a Bullet body, and also while Bullet is only waiting to put the body to sleep.
bool Rigidbody::IsSleeping() const {
  const btRigidBody* r = Bullet(m_record);
  return r && r->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (btRigidBody* r = Bullet(m_record); r && !isKinematic) {
    // Velocities are cleared first, or the body would carry on with its old motion when woken.
    // Bullet ignores the state change below if deactivation is disabled for the body.
    r->setLinearVelocity(btVector3(0, 0, 0));
    r->setAngularVelocity(btVector3(0, 0, 0));
    r->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  // The forced form also wakes kinematic bodies, which Bullet otherwise leaves alone, and restarts
  // the timer that leads to sleep.
  if (btRigidBody* r = Bullet(m_record)) r->activate(true);
}

namespace {

constexpr std::array<std::pair<std::string_view, RigidbodyConstraints>, 9> kConstraintNames{{
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
}};

// "constraints": a list of axis names such as ["FreezeRotation", "FreezePositionY"].
Result<void> ReadConstraints(Rigidbody& body, const nlohmann::json& v, LoadContext&) {
  if (!v.is_array()) return codec::Expected("a list of constraint names", v);
  RigidbodyConstraints set = RigidbodyConstraints::None;
  for (size_t i = 0; i < v.size(); ++i) {
    const auto* name = v[i].is_string() ? v[i].get_ptr<const std::string*>() : nullptr;
    auto it = std::find_if(kConstraintNames.begin(), kConstraintNames.end(),
                           [&](const auto& entry) { return name && entry.first == *name; });
    // Reached for unknown names and for elements that are not strings, since a null `name` matches
    // no row. Returning here leaves the body's constraints untouched.
    if (it == kConstraintNames.end())
      return codec::AtIndex(i, "expected FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, FreezeRotation "
                               "or FreezeAll");
    // Merging makes order and repeats irrelevant: ["FreezeRotation", "FreezePositionY"] gives the
    // same set either way round.
    set = set | it->second;
  }
  body.constraints = set;
  return {};
}

} // namespace

// The strings are the keys used in data, so renaming a member must leave its key alone.
// Constraints use a reader function because their data is a list of names.
void Rigidbody::Reflect(TypeRegistry& registry) {
  registry.Register<Rigidbody, Behaviour>("Rigidbody")
      .Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("interpolation", &Rigidbody::interpolation)
      .Field("centerOfMass", &Rigidbody::centerOfMass)
      .Field("sleepThreshold", &Rigidbody::sleepThreshold)
      .FieldFn("constraints", &ReadConstraints)
      .Op("Sleep", &Rigidbody::Sleep)
      .Op("WakeUp", &Rigidbody::WakeUp);
}

} // namespace tq
