#include "game/presentation/CarTimlineMovement.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

#include <cmath>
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
  m_turned.resize(Wheels.size());
  for (size_t i = 0; i < Wheels.size(); ++i) {
    tq::Transform* w = Wheels[i].Get();
    if (!w) continue;
    Turned& t = m_turned[i];
    // Someone else set the pose since the last frame: that is the new base of the turn.
    if (!t.started || w->LocalRotation() != t.written) t.base = w->LocalRotation();
    t.started = true;
    t.degrees = std::fmod(t.degrees + degrees, 360.0f);
    w->SetLocalRotation(t.base * glm::angleAxis(glm::radians(t.degrees), glm::vec3(1.0f, 0.0f, 0.0f)));
    t.written = w->LocalRotation(); // as stored (normalised), so the next frame's compare is exact
  }
}

void CarTimlineMovement::Reflect(tq::TypeRegistry& r) {
  r.Register<CarTimlineMovement, tq::Behaviour>("CarTimlineMovement")
      .Field("Wheels", &CarTimlineMovement::Wheels)
      .Field("Speed", &CarTimlineMovement::Speed)
      .Field("previous", &CarTimlineMovement::previous);
}
