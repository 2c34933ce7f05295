#pragma once
// What a behaviour's OnCollisionEnter / OnCollisionExit is told about the contact.

#include <glm/vec3.hpp>

namespace tq {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
  Collider* collider = nullptr;     ///< the other side's collider (never null in a callback)
  Rigidbody* rigidbody = nullptr;   ///< the other side's body, nullptr for a static collider
  GameObject* gameObject = nullptr; ///< the other side's object
  glm::vec3 point{0.0f};            ///< one contact point, world metres (enter only; exit: last known)
  glm::vec3 normal{0.0f};           ///< contact normal pointing from the other side towards this one
  glm::vec3 relativeVelocity{0.0f}; ///< this side's velocity minus the other's, metres per second
};

} // namespace tq
