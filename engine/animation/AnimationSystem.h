#pragma once
// Evaluates every enabled animation controller once per frame, after routines and before late
// callbacks (SystemRank::Animation), in the order they were enabled.

#include "engine/core/FrameSystem.h"

#include <cstddef>
#include <vector>

namespace tq {

class Animator;
class Component;

class AnimationSystem final : public FrameSystem {
public:
  /// The animation system of `component`'s world, or nullptr (a world without animation).
  static AnimationSystem* Of(const Component& component);

  /// Called by Animator::OnEnable and OnDisable.
  void Add(Animator& animator);
  void Remove(Animator& animator);
  /// Controllers evaluated each frame.
  size_t Count() const { return m_animators.size() - m_removed; }

  void OnAnimate(World& world) override;

private:
  std::vector<Animator*> m_animators; // nullptr = removed while evaluating
  size_t m_removed = 0;
  bool m_running = false;
};

} // namespace tq
