#pragma once
// Runs the IK solvers once per frame after the animation system (SystemRank::Ik): foot
// grounding, then the head look-at, then hands, then fingers, each in enable order.

#include "engine/core/FrameSystem.h"

#include <cstddef>
#include <vector>

namespace tq {

class IkSolver;

class IkSystem final : public FrameSystem {
public:
  /// Called by IkSolver::OnEnable and OnDisable.
  void Add(IkSolver& solver);
  void Remove(IkSolver& solver);
  size_t Count() const { return m_solvers.size() - m_removed; }

  void OnAnimate(World& world) override;

private:
  std::vector<IkSolver*> m_solvers;
  size_t m_removed = 0;
  bool m_running = false;
};

} // namespace tq
