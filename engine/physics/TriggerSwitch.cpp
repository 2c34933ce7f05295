/*
 * Turns enter and exit calls into two events that mark the change between empty and occupied.
 * Counts filters on the way in, m_inside holds who was let in, and disabling empties it. Each
 * handler updates the list before invoking, so listeners read the new occupant count.
 */
#include "engine/physics/TriggerSwitch.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace tq {

bool TriggerSwitch::Counts(Collider& other) const {
  if (Tag.empty()) return true;
  if (other.GetGameObject().CompareTag(Tag)) return true;
  const Rigidbody* body = other.AttachedRigidbody();
  return body && body->GetGameObject().CompareTag(Tag);
}

void TriggerSwitch::OnTriggerEnter(Collider& other) {
  if (!Counts(other)) return;
  const bool wasEmpty = m_inside.empty();
  m_inside.emplace_back(&other);
  if (wasEmpty) OnOccupied.Invoke();
}

void TriggerSwitch::OnTriggerExit(Collider& other) {
  // Counts is not asked again, so a collider whose tag changed while inside still leaves.
  auto it = std::find_if(m_inside.begin(), m_inside.end(), [&](const Ref<Collider>& c) { return c.Get() == &other; });
  if (it == m_inside.end()) return;
  m_inside.erase(it);
  if (m_inside.empty()) OnEmptied.Invoke();
}

void TriggerSwitch::OnDisable() {
  // The volume itself is leaving: nobody is inside any more.
  const bool had = !m_inside.empty();
  m_inside.clear();
  if (had) OnEmptied.Invoke();
}

} // namespace tq
