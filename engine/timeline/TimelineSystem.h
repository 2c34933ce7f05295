#pragma once
// Advances every playing timeline once per frame, in the animation phase (after animation and
// IK, before tweens and cameras), in game time. Add it with world.AddSystem(system,
// SystemRank::Timeline).

#include "engine/core/FrameSystem.h"
#include "engine/core/Ref.h"

#include <vector>

namespace tq {

class Component;
class TimelinePlayer;

class TimelineSystem final : public FrameSystem {
public:
  /// The timeline system of `component`'s world, or nullptr (with a warning naming the object).
  static TimelineSystem* Of(const Component& component);

  void Register(TimelinePlayer& player);
  void Unregister(TimelinePlayer& player);
  /// Advances every registered player by `deltaTime` game seconds.
  void Step(float deltaTime);

  void OnAnimate(World& world) override;

private:
  std::vector<Ref<TimelinePlayer>> m_players;
  std::vector<Ref<TimelinePlayer>> m_stepping; // the snapshot Step walks
};

} // namespace tq
