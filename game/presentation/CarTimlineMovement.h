#pragma once
// On a car that a cutscene moves: turns its wheel models to match how far it went each frame,
// forwards or backwards.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace tq {
class Transform;
class TypeRegistry;
} // namespace tq

class CarTimlineMovement final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::vector<tq::Ref<tq::Transform>> Wheels; ///< the wheel models, turned about their own x axis
  float Speed = 100.0f;                       ///< spin factor
  glm::vec3 previous{0.0f};                   ///< the car's position last frame (the origin at first)
  float velocity = 0.0f;                      ///< signed motion measure of the last frame

  void Update() override;

private:
  // Per wheel: the turn so far (degrees), the pose it is added to and the rotation last written.
  // A physics car places its wheel models from its wheel colliders every frame, which a cutscene
  // that moves the car by its transform never spins: the turn then goes on top of that pose.
  struct Turned {
    float degrees = 0.0f;
    glm::quat base{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat written{1.0f, 0.0f, 0.0f, 0.0f};
    bool started = false;
  };
  std::vector<Turned> m_turned;
};
