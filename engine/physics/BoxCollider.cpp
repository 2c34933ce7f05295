#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>
#include <glm/common.hpp>

namespace tq {

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(bool) {
  const glm::vec3 half = glm::abs(size) * 0.5f;
  auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
  // Bullet's default margin rounds the box off by 4 cm; keep thin boards their real size.
  shape->setMargin(std::min({0.04f, half.x, half.y, half.z}) * 0.5f);
  return shape;
}

ColliderShapeKey BoxCollider::ShapeKey() const { return {1, size.x, size.y, size.z, 0, nullptr, 0}; }

} // namespace tq
