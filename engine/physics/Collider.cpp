/*
 * Ties membership of the physics world to the enabled state, with m_system set while the collider
 * is registered.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletCollisionCommon.h>

namespace tq {

Collider::~Collider() {
  if (m_system) m_system->Remove(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
  for (const GameObject* o = &GetGameObject(); o; o = o->Parent())
    if (Rigidbody* body = o->GetComponent<Rigidbody>(); body && body->IsActiveAndEnabled()) return body;
  return nullptr;
}

void Collider::OnEnable() {
  if (m_system) return;
  m_system = PhysicsSystem::Of(*this);
  if (m_system) m_system->Add(*this);
}

void Collider::OnDisable() {
  if (!m_system) return;
  PhysicsSystem* system = m_system;
  // Cleared first because Remove() can run leave callbacks; one that disables this collider again
  // finds null and returns.
  m_system = nullptr;
  system->Remove(*this);
}

} // namespace tq
