/*
 * Keeps the list of enabled controllers and evaluates them in order, tolerating changes to the
 * list while the pass runs.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/core/World.h"

#include <algorithm>

namespace tq {

AnimationSystem* AnimationSystem::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<AnimationSystem>() : nullptr;
}

void AnimationSystem::Add(Animator& animator) {
  if (std::find(m_animators.begin(), m_animators.end(), &animator) == m_animators.end())
    m_animators.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
  auto it = std::find(m_animators.begin(), m_animators.end(), &animator);
  if (it == m_animators.end()) return;
  if (m_running) {
    // An OnAnimatorMove may disable a controller mid-pass; keep the indices of the pass stable.
    *it = nullptr;
    // Count subtracts these empty entries until the end of the pass erases them.
    ++m_removed;
  } else {
    m_animators.erase(it);
  }
}

void AnimationSystem::OnAnimate(World& world) {
  const float dt = world.GetClock().deltaTime;
  m_running = true;
  // Walks by index and rereads the size, since a controller enabled during the pass may grow the
  // vector; it is then evaluated in this same pass.
  for (size_t i = 0; i < m_animators.size(); ++i)
    if (Animator* a = m_animators[i]) a->Evaluate(dt);
  m_running = false;
  if (m_removed) {
    m_animators.erase(std::remove(m_animators.begin(), m_animators.end(), nullptr), m_animators.end());
    m_removed = 0;
  }
}

} // namespace tq
