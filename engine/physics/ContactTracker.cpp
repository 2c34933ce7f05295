/*
 * Turns Bullet's contact manifolds into enter and leave callbacks by comparing this step's
 * collider pairs with the last step's. Update() gathers the pairs, merges them with the kept list,
 * then sorts the resulting events and delivers them one at a time. Callbacks may remove colliders
 * meanwhile, so events hold Refs that are checked before use, and Forget() drops a leaving
 * collider's pairs and takes over its pending leaves. A pair's delivered flag links both ends: a
 * leave is told only if the enter was.
 */
#include "engine/physics/ContactTracker.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <algorithm>
#include <tuple>

namespace tq {
namespace {

// Solid contacts Bullet keeps slightly apart still count as touching, so a box resting on the
// floor does not flicker between enter and leave; a trigger needs a real overlap.
constexpr float kTouchSlop = 0.02f;

glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

bool PairLess(std::uint64_t a0, std::uint64_t b0, std::uint64_t a1, std::uint64_t b1) {
  return std::tie(a0, b0) < std::tie(a1, b1);
}

// Leaves before enters, triggers before collisions (see PhysicsSystem.h).
int Group(bool trigger, bool enter) { return (trigger ? 0 : 2) + (enter ? 1 : 0); }

} // namespace

void ContactTracker::Gather(btCollisionDispatcher& dispatcher) {
  m_seen.clear();
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    const ObjectTag* tagA = TagOf(manifold->getBody0());
    const ObjectTag* tagB = TagOf(manifold->getBody1());
    if (!tagA || !tagB) continue;
    const bool trigger = tagA->trigger || tagB->trigger;
    for (int j = 0; j < manifold->getNumContacts(); ++j) {
      const btManifoldPoint& point = manifold->getContactPoint(j);
      // Negative distance is penetration. A gap of 0.01 therefore counts as touching for solids
      // but not for a trigger.
      if (point.getDistance() > (trigger ? 0.0f : kTouchSlop)) continue;
      // Looked up per contact point, since a body's compound can hold several colliders and one
      // manifold may then yield several pairs.
      ColliderRecord* a = HitCollider(manifold->getBody0(), point.m_index0);
      ColliderRecord* b = HitCollider(manifold->getBody1(), point.m_index1);
      if (!a || !b || a == b) continue;
      Pair pair;
      pair.trigger = trigger;
      pair.point = ToGlm(point.getPositionWorldOnB());
      pair.normal = ToGlm(point.m_normalWorldOnB); // from body 1 towards body 0
      // The smaller order always goes first, so a pair has the same key whichever way round Bullet
      // reports it. The normal flips with the swap to keep pointing from b towards a.
      if (a->order > b->order) {
        std::swap(a, b);
        pair.normal = -pair.normal;
      }
      auto velocity = [](const ColliderRecord* c) {
        // The velocity from before the step is used because the solver has already changed the
        // current one; a collider without an owner counts as still.
        return c->owner ? ToGlm(c->owner->velocityBeforeStep) : glm::vec3(0.0f);
      };
      pair.velocity = velocity(a) - velocity(b);
      pair.a = a;
      pair.b = b;
      pair.orderA = a->order;
      pair.orderB = b->order;
      m_seen.push_back(pair);
    }
  }
  std::sort(m_seen.begin(), m_seen.end(),
            [](const Pair& x, const Pair& y) { return PairLess(x.orderA, x.orderB, y.orderA, y.orderB); });
  // A pair has one entry per contact point until here. Sorting made them adjacent; which point
  // survives is unspecified, as std::sort does not keep equal entries in order.
  m_seen.erase(std::unique(m_seen.begin(), m_seen.end(),
                           [](const Pair& x, const Pair& y) { return x.orderA == y.orderA && x.orderB == y.orderB; }),
               m_seen.end());
}

void ContactTracker::Update(btCollisionDispatcher& dispatcher) {
  Gather(dispatcher);
  m_events.clear();
  auto event = [](const Pair& p, bool enter) {
    Event e;
    e.trigger = p.trigger;
    e.enter = enter;
    e.a = Ref<Collider>(p.a->collider);
    e.b = Ref<Collider>(p.b->collider);
    e.orderA = p.orderA;
    e.orderB = p.orderB;
    e.point = p.point;
    e.normal = p.normal;
    e.velocity = p.velocity;
    return e;
  };
  // Merge the old and the new sorted lists: pairs only in the old left, pairs only in the new
  // entered; m_seen becomes the new state.
  size_t i = 0;
  // With old pairs (1,2), (1,5) and new pairs (1,2), (3,4): (1,2) carries on, (1,5) leaves and
  // (3,4) enters.
  for (Pair& now : m_seen) {
    while (i < m_pairs.size() && PairLess(m_pairs[i].orderA, m_pairs[i].orderB, now.orderA, now.orderB)) {
      if (m_pairs[i].delivered) m_events.push_back(event(m_pairs[i], false));
      ++i;
    }
    if (i < m_pairs.size() && m_pairs[i].orderA == now.orderA && m_pairs[i].orderB == now.orderB) {
      // Without this copy the flag would fall back to false and the pair's later leave would never
      // be told.
      now.delivered = m_pairs[i].delivered;
      ++i;
    } else {
      m_events.push_back(event(now, true));
    }
  }
  for (; i < m_pairs.size(); ++i)
    if (m_pairs[i].delivered) m_events.push_back(event(m_pairs[i], false));
  // Swapped before delivery, because Deliver() marks enters in m_pairs and a callback that reaches
  // Forget() must find this step's pairs there.
  m_pairs.swap(m_seen);

  std::sort(m_events.begin(), m_events.end(), [](const Event& x, const Event& y) {
    const int gx = Group(x.trigger, x.enter), gy = Group(y.trigger, y.enter);
    if (gx != gy) return gx < gy;
    return PairLess(x.orderA, x.orderB, y.orderA, y.orderB);
  });
  for (m_next = 0; m_next < m_events.size();) {
    // m_next moves on before delivery, so a Forget() inside the callback scans only the events
    // still waiting.
    const Event e = m_events[m_next++];
    Deliver(e);
  }
  m_events.clear();
  m_next = 0;
}

// The binary search relies on m_pairs being sorted; Forget() erases without reordering. The
// pointer is good only until the next erase.
ContactTracker::Pair* ContactTracker::FindPair(std::uint64_t orderA, std::uint64_t orderB) {
  auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), std::make_pair(orderA, orderB),
                             [](const Pair& p, const std::pair<std::uint64_t, std::uint64_t>& key) {
                               return PairLess(p.orderA, p.orderB, key.first, key.second);
                             });
  if (it == m_pairs.end() || it->orderA != orderA || it->orderB != orderB) return nullptr;
  return &*it;
}

void ContactTracker::Deliver(const Event& e) {
  Collider* a = e.a.Get();
  Collider* b = e.b.Get();
  if (!a || !b) return;
  if (e.enter) {
    Pair* pair = FindPair(e.orderA, e.orderB);
    if (!pair || pair->delivered) return; // one side left the world before its turn came
    // Set before Tell(): a callback may erase pairs and leave this pointer dangling, and Forget()
    // tells leaves only for delivered pairs.
    pair->delivered = true;
  }
  Tell(*a, *b, e.trigger, e.enter, e.point, e.normal, e.velocity);
  // Both Refs are read again, as the first side's callbacks may have destroyed either collider.
  // Normal and velocity are negated for the other point of view.
  if (Collider* first = e.a.Get(); first && e.b)
    Tell(*e.b.Get(), *first, e.trigger, e.enter, e.point, -e.normal, -e.velocity);
}

void ContactTracker::Forget(const ColliderRecord& record) {
  struct Leave {
    Ref<Collider> partner;
    bool trigger;
    glm::vec3 point, normal, velocity; // towards / of the partner
  };
  std::vector<Leave> leaves;
  for (const Pair& p : m_pairs) {
    if (p.a != &record && p.b != &record) continue;
    if (!p.delivered) continue;
    const bool isA = p.a == &record;
    leaves.push_back({Ref<Collider>((isA ? p.b : p.a)->collider), p.trigger, p.point, isA ? -p.normal : p.normal,
                      isA ? -p.velocity : p.velocity});
  }
  // Erased before any callback runs, so a nested Forget() can't tell the same leaves twice.
  std::erase_if(m_pairs, [&](const Pair& p) { return p.a == &record || p.b == &record; });
  // Leaves already worked out for this step but not yet delivered: the partner hears them now.
  for (size_t i = m_next; i < m_events.size(); ++i) {
    Event& e = m_events[i];
    // Waiting enters need no work here: their pair is gone, so Deliver() will not find it and
    // drops them.
    if (e.enter || (e.orderA != record.order && e.orderB != record.order)) continue;
    const bool isA = e.orderA == record.order;
    leaves.push_back({isA ? e.b : e.a, e.trigger, e.point, isA ? -e.normal : e.normal, isA ? -e.velocity : e.velocity});
    // Empty Refs make Deliver() skip this event when its turn comes.
    e.a.Reset();
    e.b.Reset();
  }
  Collider& leaving = *record.collider;
  Ref<Collider> leavingRef(&leaving);
  for (const Leave& l : leaves) {
    // A partner's callback may destroy the leaving collider, and the remaining calls would then
    // pass a dead reference.
    if (!leavingRef) break;
    if (Collider* partner = l.partner.Get()) Tell(*partner, leaving, l.trigger, false, l.point, l.normal, l.velocity);
  }
}

void ContactTracker::Tell(Collider& self, Collider& other, bool trigger, bool enter, const glm::vec3& point,
                          const glm::vec3& normalTowardsSelf, const glm::vec3& relativeVelocity) {
  // A callback may leave the world and so come back here: only the outermost call uses the
  // kept list, so a steady run allocates nothing.
  std::vector<Ref<Behaviour>> nested;
  std::vector<Ref<Behaviour>>& listeners = m_depth == 0 ? m_listeners : nested;
  ++m_depth;
  listeners.clear();
  auto collect = [&](const GameObject& object) {
    for (const auto& component : object.Components())
      if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) listeners.emplace_back(behaviour);
  };
  collect(self.GetGameObject());
  // The body's object hears the contact too, unless it is the collider's own, whose behaviours
  // would then be called twice.
  if (Rigidbody* body = self.AttachedRigidbody(); body && &body->GetGameObject() != &self.GetGameObject())
    collect(body->GetGameObject());

  Ref<Collider> otherRef(&other);
  Ref<Collider> selfRef(&self);
  Collision collision;
  if (!trigger) {
    collision.collider = &other;
    collision.rigidbody = other.AttachedRigidbody();
    collision.gameObject = &other.GetGameObject();
    collision.point = point;
    collision.normal = normalTowardsSelf;
    collision.relativeVelocity = relativeVelocity;
  }
  for (const Ref<Behaviour>& listener : listeners) {
    // Checked before each listener, since the previous one may have destroyed either collider; the
    // next check likewise skips listeners destroyed or disabled meanwhile.
    if (!otherRef || !selfRef) break;
    Behaviour* b = listener.Get();
    if (!b || !b->IsActiveAndEnabled()) continue;
    if (trigger) {
      if (enter)
        b->OnTriggerEnter(other);
      else
        b->OnTriggerExit(other);
    } else {
      if (enter)
        b->OnCollisionEnter(collision);
      else
        b->OnCollisionExit(collision);
    }
  }
  listeners.clear();
  --m_depth;
}

} // namespace tq
