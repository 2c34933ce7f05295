#pragma once
// Advances every playing tween once per frame, in the animation phase (after animation and
// timelines), in game time. Add it with world.AddSystem(system, SystemRank::Tween).

#include "engine/core/FrameSystem.h"
#include "engine/core/Ref.h"

#include <vector>

namespace tq {

class Component;
class Tween;

class TweenSystem final : public FrameSystem {
public:
  /// The tween system of `component`'s world, or nullptr (with a warning naming the object).
  static TweenSystem* Of(const Component& component);

  void Register(Tween& tween);
  void Unregister(Tween& tween);
  /// Advances every registered tween by `deltaTime` game seconds.
  void Step(float deltaTime);

  void OnAnimate(World& world) override;

private:
  std::vector<Ref<Tween>> m_tweens;
  std::vector<Ref<Tween>> m_stepping; // the snapshot Step walks
};

} // namespace tq
