#include "engine/timeline/TimelineSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/timeline/TimelinePlayer.h"

namespace tq {

TimelineSystem* TimelineSystem::Of(const Component& component) {
  World* world = component.GetWorld();
  TimelineSystem* system = world ? world->TryGet<TimelineSystem>() : nullptr;
  if (!system)
    Log::Warning("TimelinePlayer on '{}': this world has no timeline system, so the timeline never advances",
                 component.GetGameObject().Name());
  return system;
}

void TimelineSystem::Register(TimelinePlayer& player) {
  Unregister(player);
  m_players.emplace_back(&player);
}

void TimelineSystem::Unregister(TimelinePlayer& player) {
  std::erase_if(m_players, [&](const Ref<TimelinePlayer>& p) { return p.Get() == &player || !p; });
}

void TimelineSystem::Step(float deltaTime) {
  // A snapshot, kept between frames so a steady frame allocates nothing: tracks switch objects, and
  // a timeline's own object, on and off.
  m_stepping.assign(m_players.begin(), m_players.end());
  for (const auto& ref : m_stepping)
    if (TimelinePlayer* p = ref.Get(); p && p->IsActiveAndEnabled()) p->Advance(deltaTime);
}

void TimelineSystem::OnAnimate(World& world) { Step(world.GetClock().deltaTime); }

} // namespace tq
