/*
 * Turns the radius into a Bullet sphere and into the shape's key.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>
#include <cmath>

namespace tq {

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(bool) {
  // A radius of -0.5 builds 0.5 and 0 builds 0.0001.
  return std::make_unique<btSphereShape>(std::max(std::abs(radius), 1e-4f));
}

ColliderShapeKey SphereCollider::ShapeKey() const { return {2, radius, 0, 0, 0, nullptr, 0}; }

} // namespace tq
