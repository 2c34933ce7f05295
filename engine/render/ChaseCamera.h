#pragma once
// Follows a target from behind and above, like the view from a chase car: each frame (after the
// target moved) it eases towards `distance` metres behind the target's heading and `height`
// above it, and looks at a point `lookHeight` above the target. The heading is the target's
// forward flattened onto the ground, so the view does not pitch or roll with a car on a ramp.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace tq {

class TypeRegistry;

class ChaseCamera final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// What to follow (usually a car's root).
  Ref<Transform> target;
  /// Metres behind the target.
  float distance = 7.0f;
  /// Metres above the target.
  float height = 2.8f;
  /// Metres above the target's origin the view aims at.
  float lookHeight = 1.0f;
  /// How quickly the view catches up, per second (0 = never, 10 = nearly at once).
  float followSpeed = 3.0f;

  /// Jumps straight to the resting place behind the target.
  void Snap();

  void Start() override;
  void LateUpdate() override;

private:
  glm::vec3 Heading() const;
  glm::vec3 m_heading{0.0f, 0.0f, 1.0f};
};

} // namespace tq
