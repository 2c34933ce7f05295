/*
 * Joins a wheel to the physics system while it is enabled and hands out the contact and pose
 * stored in its fields. OnEnable finds the system and adds the wheel; OnDisable or
 * DetachFromPhysics ends the link, and a null m_system marks a wheel without one.
 */
#include "engine/physics/WheelCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace tq {

WheelCollider::~WheelCollider() {
  if (m_system) m_system->Remove(*this);
}

void WheelCollider::OnEnable() {
  if (m_system) return;
  m_system = PhysicsSystem::Of(*this);
  if (m_system) m_system->Add(*this);
}

void WheelCollider::OnDisable() {
  if (!m_system) return;
  PhysicsSystem* system = m_system;
  // Clearing the pointer keeps the destructor from removing the wheel a second time; the local
  // copy carries the call.
  m_system = nullptr;
  system->Remove(*this);
  m_grounded = false;
  m_rpm = 0.0f;
}

void WheelCollider::DetachFromPhysics() {
  m_system = nullptr;
  m_rig = nullptr;
  m_index = -1;
  m_grounded = false;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!m_grounded) return false;
  hit = m_hit;
  // The collider is looked up through the Ref on each call.
  hit.collider = m_ground.Get();
  return true;
}

void WheelCollider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
  const Transform* chassis = nullptr;
  // The search starts at the parent, so a Rigidbody on the wheel's own object is passed over.
  for (const GameObject* o = GetGameObject().Parent(); o && !chassis; o = o->Parent())
    if (o->GetComponent<Rigidbody>()) chassis = &o->GetTransform();
  if (!m_posed || !chassis) {
    // Not simulated yet: the wheel hangs at full suspension travel below its mount.
    const Transform& t = GetTransform();
    position = t.Position() - t.Up() * suspensionDistance;
    rotation = t.Rotation() * glm::angleAxis(glm::radians(steerAngle), glm::vec3(0, 1, 0));
    return;
  }
  position = chassis->Position() + chassis->Rotation() * m_localPosition;
  rotation = chassis->Rotation() * m_localRotation;
}

} // namespace tq
