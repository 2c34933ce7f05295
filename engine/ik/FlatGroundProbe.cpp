/*
 * Answers a downward ray by subtracting heights, missing when the origin lies below the plane or
 * too far above.
 */
#include "engine/ik/FlatGroundProbe.h"

namespace tq {

bool FlatGroundProbe::CastDown(const glm::vec3& origin, float maxDistance, uint32_t, GroundHit& hit) const {
  const float distance = origin.y - m_height;
  if (distance < 0.0f || distance > maxDistance) return false;
  hit.point = {origin.x, m_height, origin.z};
  hit.normal = {0, 1, 0};
  hit.distance = distance;
  return true;
}

} // namespace tq
