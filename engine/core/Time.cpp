/*
 * Static accessors that look up the running world's clock on each call, so they need a live world;
 * World::RunFrame advances that clock.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

#include <algorithm>

namespace tq {

float Time::DeltaTime() {
  const Clock& c = World::Running().GetClock();
  // At time scale 0.5 a fixed step still reports 0.02 s.
  return c.inFixedStep ? kFixedDeltaTime : c.deltaTime;
}
float Time::UnscaledDeltaTime() { return World::Running().GetClock().unscaledDeltaTime; }
double Time::TimeSinceStart() { return World::Running().GetClock().time; }
double Time::UnscaledTime() { return World::Running().GetClock().unscaledTime; }
float Time::TimeScale() { return World::Running().GetClock().timeScale; }
void Time::SetTimeScale(float scale) { World::Running().GetClock().timeScale = std::max(0.0f, scale); }
std::uint64_t Time::FrameCount() { return World::Running().GetClock().frameCount; }

} // namespace tq
