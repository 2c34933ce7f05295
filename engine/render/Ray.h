#pragma once
// A half-line in world space: cameras make them from screen points, physics casts them.

#include <glm/vec3.hpp>

namespace tq {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f}; ///< unit length

  /// The point `distance` metres along the ray.
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace tq
