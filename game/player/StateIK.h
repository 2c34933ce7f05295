#pragma once
// Switches the player's hand IK on and off as a unit: the hand effectors' targets and weights of
// the full-body solver, and the finger posers' pose roots. Either an ActionTrigger calls SetIk
// (HandleFromActionTrigger true, the default), or enabling and disabling this component does.
// The weights jump between 0 and 1; the solver keeps whatever was written last.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

namespace tq {
class FullBodyBipedIK;
class HandPoser;
class Transform;
class TypeRegistry;
} // namespace tq

class StateIK final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  bool HandleFromActionTrigger = true;
  tq::Ref<tq::FullBodyBipedIK> Body; ///< the player's solver, looked up again at every SetIk
  bool EffectPostion = true;         ///< SetIk writes the position weights
  bool EffectRotation = false;       ///< SetIk writes the rotation weights
  tq::Ref<tq::Transform> RightHand;
  tq::Ref<tq::Transform> LeftHand;
  tq::Ref<tq::HandPoser> RightHandPoser;
  tq::Ref<tq::HandPoser> LeftHandPoser;
  tq::Ref<tq::Transform> RightHandPoseTransfrom;
  tq::Ref<tq::Transform> LeftHandPoseTransForm;
  tq::EventList IKOn;
  tq::EventList IKOff;

  /// Hand IK on (true) or off (false). ActionTrigger, and this component when enabled/disabled.
  void SetIk(bool status);

  void OnEnable() override;
  void OnDisable() override;
};
