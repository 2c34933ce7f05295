#pragma once
// One hand effector of the full-body biped solver: where the hand should go and how much.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tq {

struct IKEffector {
  using IsFieldRecord = void;

  /// The hand goes to this transform's position and rotation; without one, to `position`/`rotation`.
  Ref<Transform> target;
  /// 0 = the animated hand position, 1 = the target's.
  float positionWeight = 0.0f;
  /// 0 = the animated hand rotation, 1 = the target's.
  float rotationWeight = 0.0f;
  glm::vec3 position{0.0f};       ///< world metres, used without a target
  glm::quat rotation{1, 0, 0, 0}; ///< world, used without a target
  /// The elbow bends towards this point (default: behind and below the elbow).
  Ref<Transform> bendGoal;
};

} // namespace tq
