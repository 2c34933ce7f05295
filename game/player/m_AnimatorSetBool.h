#pragma once
// A behaviour on an animation state: writes one bool parameter when the state is entered, on
// every update while it plays, and when it is left.

#include "engine/animation/StateMachineBehaviour.h"

#include <string>

class m_AnimatorSetBool final : public tq::StateMachineBehaviour {
public:
  /// Registers the type with its fields; start-up, once.
  static void Reflect();

  std::string BoolString = "StickToGround";
  bool BoolEnterValue = false;
  bool BoolUpdate = false;
  bool BoolExitValue = false;

  void OnStateEnter(tq::Animator& animator, const tq::AnimatorStateInfo& state, int layerIndex) override;
  void OnStateUpdate(tq::Animator& animator, const tq::AnimatorStateInfo& state, int layerIndex) override;
  void OnStateExit(tq::Animator& animator, const tq::AnimatorStateInfo& state, int layerIndex) override;
};
