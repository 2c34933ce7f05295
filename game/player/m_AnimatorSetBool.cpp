/*
 * Pushes configured values into one Animator bool as a state is entered, updated and left. The
 * value from before the state is not remembered, so leaving writes BoolExitValue rather than
 * restoring it.
 */
#include "game/player/m_AnimatorSetBool.h"

#include "engine/animation/Animator.h"
#include "engine/animation/StateBehaviourRegistry.h"

void m_AnimatorSetBool::OnStateEnter(tq::Animator& animator, const tq::AnimatorStateInfo&, int) {
  animator.SetBool(BoolString, BoolEnterValue);
}

// Writing again on each update replaces BoolEnterValue and overrides what other code set in
// between.
void m_AnimatorSetBool::OnStateUpdate(tq::Animator& animator, const tq::AnimatorStateInfo&, int) {
  animator.SetBool(BoolString, BoolUpdate);
}

void m_AnimatorSetBool::OnStateExit(tq::Animator& animator, const tq::AnimatorStateInfo&, int) {
  animator.SetBool(BoolString, BoolExitValue);
}

void m_AnimatorSetBool::Reflect() {
  tq::StateBehaviourRegistry::Register<m_AnimatorSetBool>("m_AnimatorSetBool")
      .Field("BoolString", &m_AnimatorSetBool::BoolString)
      .Field("BoolEnterValue", &m_AnimatorSetBool::BoolEnterValue)
      .Field("BoolUpdate", &m_AnimatorSetBool::BoolUpdate)
      .Field("BoolExitValue", &m_AnimatorSetBool::BoolExitValue);
}
