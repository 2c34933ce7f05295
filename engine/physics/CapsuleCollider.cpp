/*
 * Builds the Bullet capsule for the collider's fields and the key describing it; a direction other
 * than 0 or 2 gives the Y axis.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <cmath>

namespace tq {

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(bool) {
  // A negative radius counts as positive, and zero becomes a tiny capsule.
  const float r = std::max(std::abs(radius), 1e-4f);
  // Bullet wants the length without the caps: height 2 and radius 0.5 give 1, while height 0.8
  // gives 0, a sphere.
  const float cylinder = std::max(0.0f, std::abs(height) - 2.0f * r);
  switch (direction) {
  case 0:
    return std::make_unique<btCapsuleShapeX>(r, cylinder);
  case 2:
    return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  default:
    return std::make_unique<btCapsuleShape>(r, cylinder);
  }
}

ColliderShapeKey CapsuleCollider::ShapeKey() const {
  return {3, radius, height, static_cast<float>(direction), 0, nullptr, 0};
}

} // namespace tq
