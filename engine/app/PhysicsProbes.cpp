/*
 * Answers ray questions for code that knows the probe interfaces but not the physics system,
 * turning each into one PhysicsSystem raycast that ignores triggers.
 */
#include "engine/app/PhysicsProbes.h"

#include "engine/physics/PhysicsSystem.h"

namespace tq {

bool PhysicsProbes::Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                         std::uint32_t layerMask, float& distance) const {
  RaycastHit hit;
  if (!m_physics.Raycast(origin, direction, hit, maxDistance, LayerMask{layerMask}, QueryTriggerInteraction::Ignore))
    return false;
  // Reached on a hit; after a miss the caller's distance keeps its old value.
  distance = hit.distance;
  return true;
}

bool PhysicsProbes::CastDown(const glm::vec3& origin, float maxDistance, uint32_t layerMask, GroundHit& hit) const {
  RaycastHit found;
  if (!m_physics.Raycast(origin, {0.0f, -1.0f, 0.0f}, found, maxDistance, LayerMask{layerMask},
                         QueryTriggerInteraction::Ignore))
    return false;
  // Copies the hit into the physics-free GroundHit, which stays untouched on a miss.
  hit.point = found.point;
  hit.normal = found.normal;
  hit.distance = found.distance;
  return true;
}

} // namespace tq
