/*
 * Keeps the list of enabled solvers and runs them pass by pass, in list order within a pass.
 */
#include "engine/ik/IkSystem.h"

#include "engine/ik/IkSolver.h"

#include <algorithm>

namespace tq {

void IkSystem::Add(IkSolver& solver) {
  if (std::find(m_solvers.begin(), m_solvers.end(), &solver) == m_solvers.end()) m_solvers.push_back(&solver);
}

void IkSystem::Remove(IkSolver& solver) {
  auto it = std::find(m_solvers.begin(), m_solvers.end(), &solver);
  if (it == m_solvers.end()) return;
  // OnAnimate walks the list by index, so erasing now would shift the next solver into this slot
  // and skip it. A null keeps the places until the walk ends.
  if (m_running) {
    *it = nullptr;
    ++m_removed;
  } else {
    m_solvers.erase(it);
  }
}

void IkSystem::OnAnimate(World&) {
  m_running = true;
  for (auto pass : {IkSolver::Pass::Grounding, IkSolver::Pass::LookAt, IkSolver::Pass::Limbs, IkSolver::Pass::Fingers})
    for (size_t i = 0; i < m_solvers.size(); ++i)
      if (IkSolver* s = m_solvers[i]; s && s->SolvePass() == pass) s->Solve();
  m_running = false;
  if (m_removed) {
    m_solvers.erase(std::remove(m_solvers.begin(), m_solvers.end(), nullptr), m_solvers.end());
    m_removed = 0;
  }
}

} // namespace tq
