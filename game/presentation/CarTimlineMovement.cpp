#include "game/presentation/CarTimlineMovement.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

#include <glm/geometric.hpp>

void CarTimlineMovement::Update() {
  tq::Transform& car = GetTransform();
  const glm::vec3 d = car.Position() - previous;
  const float z = car.InverseTransformDirection(d).z;
  const float dt = tq::Time::DeltaTime();
  // A frame without time (a paused world) moves nothing; dividing by it would spin to infinity.
  velocity = dt > 0.0f ? glm::length(d) / dt : 0.0f;
  previous = car.Position();
  velocity = z * velocity;
  const float degrees = Speed * velocity * tq::Time::FixedDeltaTime();
  for (const auto& wheel : Wheels)
    if (tq::Transform* w = wheel.Get()) w->Rotate(glm::vec3(degrees, 0.0f, 0.0f));
}

void CarTimlineMovement::Reflect(tq::TypeRegistry& r) {
  r.Register<CarTimlineMovement, tq::Behaviour>("CarTimlineMovement")
      .Field("Wheels", &CarTimlineMovement::Wheels)
      .Field("Speed", &CarTimlineMovement::Speed)
      .Field("previous", &CarTimlineMovement::previous);
}
