#pragma once
// Analytic two-bone solve (upper arm, forearm, hand or thigh, shin, foot) in world space.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tq {

class Transform;

class TwoBoneIk {
public:
  /// Turns `upper` and `lower` so that `end` reaches `target` (or as near as the chain's length
  /// allows), bending in the plane through `pole` (a point the middle joint should point
  /// towards). Allocates nothing.
  static void Solve(Transform& upper, Transform& lower, Transform& end, const glm::vec3& target, const glm::vec3& pole);
};

} // namespace tq
