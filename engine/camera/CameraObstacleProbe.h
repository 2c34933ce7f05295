#pragma once
// How an orbit camera asks what stands between it and its target: one ray cast. The physics
// module's colliders answer it through a world service (world.Provide<CameraObstacleProbe>(...),
// set up by the engine); without one cameras see through everything.

#include <cstdint>
#include <glm/vec3.hpp>

namespace tq {

class CameraObstacleProbe {
public:
  virtual ~CameraObstacleProbe() = default;
  /// Casts from `origin` along the unit `direction` for at most `maxDistance` metres against the
  /// layers of `layerMask`, trigger volumes ignored; true with `distance` set when something is hit.
  virtual bool Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
                    float& distance) const = 0;
};

} // namespace tq
