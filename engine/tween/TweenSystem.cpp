/*
 * Holds the enabled tweens of a world and advances them with the world clock's delta. Tweens join
 * and leave through Of when they are enabled and disabled.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace tq {

TweenSystem* TweenSystem::Of(const Component& component) {
  World* world = component.GetWorld();
  TweenSystem* system = world ? world->TryGet<TweenSystem>() : nullptr;
  if (!system)
    Log::Warning("Tween on '{}': this world has no tween system, so the tween never moves",
                 component.GetGameObject().Name());
  return system;
}

void TweenSystem::Register(Tween& tween) {
  // Removing it first keeps a tween from being listed, and so advanced, twice.
  Unregister(tween);
  m_tweens.emplace_back(&tween);
}

void TweenSystem::Unregister(Tween& tween) {
  std::erase_if(m_tweens, [&](const Ref<Tween>& t) { return t.Get() == &tween || !t; });
}

void TweenSystem::Step(float deltaTime) {
  // A snapshot, kept between frames so a steady frame allocates nothing: completion events may
  // start, stop or destroy tweens.
  m_stepping.assign(m_tweens.begin(), m_tweens.end());
  // Each tween is checked at its turn, since an earlier one's event may have disabled or destroyed
  // it.
  for (const auto& ref : m_stepping)
    if (Tween* t = ref.Get(); t && t->IsActiveAndEnabled()) t->Advance(deltaTime);
}

void TweenSystem::OnAnimate(World& world) { Step(world.GetClock().deltaTime); }

} // namespace tq
