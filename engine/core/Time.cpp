#include "engine/core/Time.h"

#include "engine/core/World.h"

#include <algorithm>

namespace tq {

float Time::DeltaTime() {
  const Clock& c = World::Current().GetClock();
  return c.inFixedStep ? kFixedDeltaTime : c.deltaTime;
}
float Time::UnscaledDeltaTime() { return World::Current().GetClock().unscaledDeltaTime; }
double Time::TimeSinceStart() { return World::Current().GetClock().time; }
double Time::UnscaledTime() { return World::Current().GetClock().unscaledTime; }
float Time::TimeScale() { return World::Current().GetClock().timeScale; }
void Time::SetTimeScale(float scale) { World::Current().GetClock().timeScale = std::max(0.0f, scale); }
std::uint64_t Time::FrameCount() { return World::Current().GetClock().frameCount; }

} // namespace tq
