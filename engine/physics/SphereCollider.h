#pragma once
// A sphere around `center`. Under a non-uniform scale it stays round, sized by the largest axis.

#include "engine/physics/Collider.h"

namespace tq {

class SphereCollider final : public Collider {
public:
  /// Metres, before the object's scale.
  float radius = 0.5f;

  std::unique_ptr<btCollisionShape> CreateShape(bool moving) override;
  ColliderShapeKey ShapeKey() const override;
};

} // namespace tq
