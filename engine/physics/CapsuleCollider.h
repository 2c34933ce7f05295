#pragma once
// A capsule around `center`: `height` from tip to tip along one local axis, `radius` around it.

#include "engine/physics/Collider.h"

namespace tq {

class CapsuleCollider final : public Collider {
public:
  /// Metres, before the object's scale.
  float radius = 0.5f;
  /// Tip to tip in metres (at least twice the radius; less is read as a sphere).
  float height = 2.0f;
  /// The long axis: 0 = X, 1 = Y, 2 = Z.
  int direction = 1;

  std::unique_ptr<btCollisionShape> CreateShape(bool moving) override;
  ColliderShapeKey ShapeKey() const override;
};

} // namespace tq
