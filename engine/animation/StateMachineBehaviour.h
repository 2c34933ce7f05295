#pragma once
// Code attached to a state of a controller asset. Every controller component gets its own
// instances, made from the asset's fields when it binds.
//
// Order within one evaluation of a layer: a transition that ends calls Exit on the state it
// leaves; a transition that starts calls Enter on its destination; then Update runs on the
// current state and, while fading, on the next one. Play() and an instant transition call Exit
// on the old state before Enter on the new one.

#include "engine/animation/AnimatorTypes.h"

namespace tq {

class Animator;

class StateMachineBehaviour {
public:
  virtual ~StateMachineBehaviour() = default;
  /// The state starts playing (a fade towards it begins, or it is played outright).
  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
  /// Every evaluation while the state plays, after the enter call of its first frame.
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
  /// The state has stopped playing (the fade away from it ended, or another state was played).
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
};

} // namespace tq
