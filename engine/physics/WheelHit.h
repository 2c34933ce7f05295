#pragma once
// Where a wheel collider touches the ground.

#include <glm/vec3.hpp>

namespace tq {

class Collider;

struct WheelHit {
  glm::vec3 point{0.0f};        ///< contact point, world metres
  glm::vec3 normal{0.0f};       ///< ground normal, world axes
  Collider* collider = nullptr; ///< the ground's collider
  float force = 0.0f;           ///< suspension force pressing the wheel down, newtons
  float forwardSlip = 0.0f;     ///< 0 = full grip .. 1 = sliding, along the wheel
  float sidewaysSlip = 0.0f;    ///< sideways speed at the contact, metres per second
};

} // namespace tq
