#pragma once
// A character that performs named actions (the player, the workshop's people): it plays the
// action's animation state on behalf of an ActionTrigger or a dialogue line and holds the bool
// parameter "Action" true while it plays; the controller leaves the state when "Action" turns
// false. At start it returns to its DefaultAction, when it has one.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace tq {
class Animator;
class TypeRegistry;
} // namespace tq

class ActionTrigger;

class HumanoidBehavior : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  /// Cross-fade into an action state, seconds of fixed time.
  static constexpr float kActionFade = 0.1f;

  std::string CharacterName;             ///< shown in the dialogue box when this character speaks
  tq::Ref<ActionTrigger> DefaultAction;  ///< the action of the default state; may be none
  std::string ActionPerforming;          ///< the state of the action now playing
  tq::Ref<ActionTrigger> CurrentTrigger; ///< the trigger that started it

  /// Starts DefaultAction, when there is one. Start, and scene event lists.
  void SetDefaultState();
  /// Stops the current action's trigger (events only) and plays state `action`. ActionTrigger.
  virtual void SetAction(const std::string& action, ActionTrigger* trigger);
  /// Lets the character leave its action ("Action" false). ActionTrigger.StopAction.
  void StopAction();

  tq::Animator* CharacterAnimator() const { return m_Animator; }

  void Start() override;

private:
  tq::Animator* m_Animator = nullptr;
};
