#pragma once
// On a car that a cutscene moves: turns its wheel models to match how far it went each frame,
// forwards or backwards.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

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
};
