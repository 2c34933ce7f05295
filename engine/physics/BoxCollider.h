#pragma once
// A box, `size` metres along the object's local axes, around `center`.

#include "engine/physics/Collider.h"

namespace tq {

class BoxCollider final : public Collider {
public:
  /// Full edge lengths in metres, before the object's scale.
  glm::vec3 size{1.0f};

  std::unique_ptr<btCollisionShape> CreateShape(bool moving) override;
  ColliderShapeKey ShapeKey() const override;
};

} // namespace tq
