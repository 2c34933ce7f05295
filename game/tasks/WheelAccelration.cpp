/*
 * Turns the roller about its x axis at a spin rate that two flags raise or lower. Update calls the
 * matching method for each flag that is set; that method changes the rate by one frame's share of
 * the acceleration and then rotates the object. Other code steers it by setting the flags through
 * the shared instance, which is filled in at start.
 */
#include "game/tasks/WheelAccelration.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

const WorldSlot<WheelAccelration> WheelAccelration::instance;

void WheelAccelration::Start() {
  if (tq::World* world = GetWorld()) WorldSlot<WheelAccelration>::Set(*world, this);
}

void WheelAccelration::Update() {
  if (SpeedIncrement) SpeedIncreament(true);
  if (SpeedDecrement) SpeedDecreament(true);
}

void WheelAccelration::SpeedIncreament(bool b) {
  SpeedIncrement = b;
  // With speed at 90, a 0.02 s frame raises the rate by 1.8 degrees per second.
  incrementedspeed += speed * tq::Time::DeltaTime();
  Turn();
}

void WheelAccelration::SpeedDecreament(bool v) {
  SpeedDecrement = v;
  if (incrementedspeed <= 0.0f) {
    incrementedspeed = 0.0f;
    SpeedIncrement = false;
    SpeedDecrement = false;
  }
  incrementedspeed -= speed * tq::Time::DeltaTime();
  Turn();
}

void WheelAccelration::Turn() {
  GetGameObject().GetTransform().Rotate({incrementedspeed * tq::Time::DeltaTime(), 0.0f, 0.0f});
}

void WheelAccelration::Reflect(tq::TypeRegistry& r) {
  r.Register<WheelAccelration, tq::Behaviour>("WheelAccelration")
      .Field("speed", &WheelAccelration::speed)
      .Field("incrementedspeed", &WheelAccelration::incrementedspeed)
      .Field("SpeedIncrement", &WheelAccelration::SpeedIncrement)
      .Field("SpeedDecrement", &WheelAccelration::SpeedDecrement)
      .Op("SpeedIncreament", &WheelAccelration::SpeedIncreament)
      .Op("SpeedDecreament", &WheelAccelration::SpeedDecreament);
}
