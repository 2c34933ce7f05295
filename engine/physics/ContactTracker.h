#pragma once
// Which collider pairs touch (solid contacts) or overlap (a trigger involved), step by step, and
// the enter and leave callbacks that follow from the changes. Internal to the physics module; the
// order of the callbacks is described in PhysicsSystem.h.

#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

class btCollisionDispatcher;

namespace tq {

class Behaviour;
class Collider;
struct ColliderRecord;

class ContactTracker {
public:
  /// Reads the contacts of the step just taken and delivers every enter and leave.
  void Update(btCollisionDispatcher& dispatcher);
  /// `record` leaves the world now: each partner that heard its enter hears its leave.
  void Forget(const ColliderRecord& record);
  /// Pairs touching after the last step.
  size_t PairCount() const { return m_pairs.size(); }

private:
  struct Pair {
    ColliderRecord* a = nullptr; // the older collider
    ColliderRecord* b = nullptr;
    std::uint64_t orderA = 0, orderB = 0;
    bool trigger = false;
    bool delivered = false; // its enter was heard
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};   // from b towards a
    glm::vec3 velocity{0.0f}; // a's velocity minus b's, before the step
  };
  struct Event {
    bool trigger = false;
    bool enter = false;
    Ref<Collider> a, b;
    std::uint64_t orderA = 0, orderB = 0;
    glm::vec3 point{0.0f}, normal{0.0f}, velocity{0.0f};
  };

  void Gather(btCollisionDispatcher& dispatcher);
  void Deliver(const Event& event);
  void Tell(Collider& self, Collider& other, bool trigger, bool enter, const glm::vec3& point,
            const glm::vec3& normalTowardsSelf, const glm::vec3& relativeVelocity);
  Pair* FindPair(std::uint64_t orderA, std::uint64_t orderB);

  std::vector<Pair> m_pairs;   // sorted by (orderA, orderB)
  std::vector<Pair> m_seen;    // this step's, same order
  std::vector<Event> m_events; // this step's, in delivery order
  std::vector<Ref<Behaviour>> m_listeners;
  size_t m_next = 0; // next event to deliver in m_events
  int m_depth = 0;
};

} // namespace tq
