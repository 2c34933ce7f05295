#pragma once
// Starts a named action on a character (HumanoidBehavior), optionally switching hand IK on and
// pinning the character to TeleportPosition for the first half second of the action, whatever
// its locomotion or animation does meanwhile. The pin runs from the tick broadcast of GameManager.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"
#include "game/core/IUpdateOptimizer.h"

#include <string>

namespace tq {
class Transform;
class TypeRegistry;
} // namespace tq

class HumanoidBehavior;
class StateIK;

class ActionTrigger final : public tq::Behaviour, public IUpdateOptimizer {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::string ActionToPerform;             ///< animation state of the action
  tq::Ref<HumanoidBehavior> Behavior;      ///< the character
  tq::Ref<tq::Transform> TeleportPosition; ///< where the character is held; may be none
  bool PositionSet = false;                ///< true once the hold is over
  tq::Ref<StateIK> Ik;                     ///< hand IK switched with the action; may be none
  tq::EventList OnActionStart;
  tq::EventList OnActionEnd;

  /// Starts the action. Dialogue lines, HumanoidBehavior.SetDefaultState, scene event lists.
  void SetAction();
  /// Ends it: the character leaves the action unless `OnlyEvents`; IK off; OnActionEnd.
  void StopAction(bool OnlyEvents);
  void AddUpdate() override;
  void RemoveUpdate() override;
  /// The hold, every frame until positionSetTimer has passed.
  void TickUpdate() override;

  float HoldTime() const { return timer; }

private:
  float positionSetTimer = 0.5f;
  float timer = 0.0f;
};
