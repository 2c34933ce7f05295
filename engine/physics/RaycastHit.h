#pragma once
// What a ray, sphere cast or overlap query found.

#include <glm/vec3.hpp>

namespace tq {

class Collider;
class GameObject;
class Rigidbody;

/// Whether a query reports trigger volumes.
enum class QueryTriggerInteraction { Ignore, Collide };

struct RaycastHit {
  glm::vec3 point{0.0f};            ///< world position of the hit, metres
  glm::vec3 normal{0.0f};           ///< surface normal at the hit, unit length, world axes
  float distance = 0.0f;            ///< metres from the query's origin along its direction
  Collider* collider = nullptr;     ///< the collider hit; valid until the next frame's destroys
  Rigidbody* rigidbody = nullptr;   ///< the body that collider belongs to, or nullptr for a static one
  GameObject* gameObject = nullptr; ///< the collider's object
};

} // namespace tq
