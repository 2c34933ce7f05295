#pragma once
// How foot grounding asks where the ground is: one ray cast straight down. The physics module
// provides the real one as a world service (world.Provide<GroundProbe>(...)); without it foot
// grounding uses a FlatGroundProbe at the character's own height.

#include <cstdint>
#include <glm/vec3.hpp>

namespace tq {

struct GroundHit {
  glm::vec3 point{0.0f};     ///< world metres
  glm::vec3 normal{0, 1, 0}; ///< unit, world
  float distance = 0.0f;     ///< metres from the ray's origin
};

class GroundProbe {
public:
  virtual ~GroundProbe() = default;
  /// Casts from `origin` straight down for at most `maxDistance` metres against the layers of
  /// `layerMask`; true with `hit` filled when something was hit.
  virtual bool CastDown(const glm::vec3& origin, float maxDistance, uint32_t layerMask, GroundHit& hit) const = 0;
};

} // namespace tq
