/*
 * Plays one named action at a time on the character's Animator and remembers which trigger asked
 * for it. SetAction replaces the running action, and StopAction only lowers the "Action" flag,
 * leaving the exit to the controller.
 */
#include "game/player/HumanoidBehavior.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/missions/ActionTrigger.h"

namespace {
constexpr const char* kActionParameter = "Action";
}

void HumanoidBehavior::Start() {
  m_Animator = GetGameObject().GetComponent<tq::Animator>();
  SetDefaultState();
}

void HumanoidBehavior::SetDefaultState() {
  if (ActionTrigger* action = DefaultAction.Get()) action->SetAction();
}

void HumanoidBehavior::SetAction(const std::string& action, ActionTrigger* trigger) {
  // This has to precede the assignment of CurrentTrigger below, or the new trigger would be
  // stopped instead of the old one.
  if (ActionTrigger* current = CurrentTrigger.Get()) current->StopAction(true);
  ActionPerforming = action;
  CurrentTrigger = trigger;
  if (!m_Animator) m_Animator = GetGameObject().GetComponent<tq::Animator>(); // called before Start
  // Without an Animator the action and trigger are already recorded; only the playback is skipped.
  if (!m_Animator) {
    tq::Log::Error("HumanoidBehavior on '{}' has no Animator to play '{}' on", GetGameObject().Name(), action);
    return;
  }
  m_Animator->CrossFadeInFixedTime(action, kActionFade, -1, 0.0f);
  m_Animator->SetBool(kActionParameter, true);
}

// ActionPerforming and CurrentTrigger keep their values here, so they name the last action even
// after it was told to end.
void HumanoidBehavior::StopAction() {
  if (!m_Animator) m_Animator = GetGameObject().GetComponent<tq::Animator>();
  if (m_Animator) m_Animator->SetBool(kActionParameter, false);
}

void HumanoidBehavior::Reflect(tq::TypeRegistry& r) {
  r.Register<HumanoidBehavior, tq::Behaviour>("HumanoidBehavior")
      .Field("CharacterName", &HumanoidBehavior::CharacterName)
      .Field("DefaultAction", &HumanoidBehavior::DefaultAction)
      .Op("SetDefaultState", &HumanoidBehavior::SetDefaultState)
      .Op("StopAction", &HumanoidBehavior::StopAction);
}
