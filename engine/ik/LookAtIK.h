#pragma once
// Turns the character's head towards a target, with the upper spine and neck taking part of the
// turn. `clampAngle` caps the turn away from where the animation faces; at weight 1 (inside
// the clamp) the face points straight at the target, at weight 0 the pose is untouched.

#include "engine/core/Ref.h"
#include "engine/ik/IkSolver.h"

#include <glm/vec3.hpp>

namespace tq {

class TypeRegistry;

class LookAtIK final : public IkSolver {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// What to look at; nothing turns without one.
  Ref<Transform> target;
  /// Overall weight 0..1 (faded in and out by game code).
  float weight = 1.0f;
  /// Largest turn of the face from its animated direction, degrees.
  float clampAngle = 70.0f;
  /// Shares of the turn taken by the chest and the neck (the head takes the rest).
  float spineWeight = 0.2f;
  float neckWeight = 0.3f;

  /// Sets the overall weight (0..1).
  void SetLookAtWeight(float w) { weight = w; }

  Pass SolvePass() const override { return Pass::LookAt; }
  void Solve() override;

private:
  bool m_calibrated = false;
  glm::vec3 m_faceLocal{0, 0, 1}; // the head's facing direction in its own axes
  Transform* m_calibratedHead = nullptr;
};

} // namespace tq
