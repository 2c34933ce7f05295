#pragma once
// The physics world answering the ray questions of modules that do not know it: the orbit
// camera's obstacle test and foot grounding's ground test. The engine provides one per world.

#include "engine/camera/CameraObstacleProbe.h"
#include "engine/ik/GroundProbe.h"

namespace tq {

class PhysicsSystem;

class PhysicsProbes final : public CameraObstacleProbe, public GroundProbe {
public:
  explicit PhysicsProbes(PhysicsSystem& physics) : m_physics(physics) {}
  bool Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
            float& distance) const override;
  bool CastDown(const glm::vec3& origin, float maxDistance, uint32_t layerMask, GroundHit& hit) const override;

private:
  PhysicsSystem& m_physics;
};

} // namespace tq
