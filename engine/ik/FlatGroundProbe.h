#pragma once
// Ground that is the plane y = height everywhere: the stand-in until physics answers, and a
// simple floor for tests.

#include "engine/ik/GroundProbe.h"

namespace tq {

class FlatGroundProbe final : public GroundProbe {
public:
  explicit FlatGroundProbe(float height = 0.0f) : m_height(height) {}
  void SetHeight(float height) { m_height = height; }
  bool CastDown(const glm::vec3& origin, float maxDistance, uint32_t layerMask, GroundHit& hit) const override;

private:
  float m_height;
};

} // namespace tq
