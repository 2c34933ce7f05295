#pragma once
// The demo scene's marker: moves its object over the floor (x, z) as two input axes say,
// `speed` metres per second at full deflection, kept within `bounds` of where it started.
// Shows the on-screen joystick driving something in the world.

#include "engine/core/Behaviour.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace tq {
class TypeRegistry;
} // namespace tq

class DemoMarker final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::string horizontalAxis = "Horizontal"; ///< moves along x
  std::string verticalAxis = "Vertical";     ///< moves along z
  float speed = 2.0f;                        ///< metres per second at full deflection
  glm::vec2 bounds{4.0f, 4.0f};              ///< half extents (x, z) around the start, metres

  void SetSpeed(float metresPerSecond) { speed = metresPerSecond; }
  /// Puts the marker back where it started.
  void ResetPosition();

  void Start() override;
  void Update() override;

private:
  glm::vec3 m_start{0.0f};
};
