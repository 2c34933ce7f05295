/*
 * Plays named animation states on the Animator of its own object. SetAction does the work; Start
 * and SetDefaultState only pass it DefaultAction. The Animator is looked up on first use, so
 * SetAction works even before Start has run.
 */
#include "game/presentation/DialogueActor.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace {
constexpr std::string_view kActionFlag = "Action";
constexpr float kActionFade = 0.1f; // seconds of fixed time, as every character's actions
} // namespace

// A failed lookup is not remembered: each call searches again until an Animator is found.
tq::Animator* DialogueActor::Controller() {
  if (!m_animator) m_animator = tq::Ref<tq::Animator>(GetGameObject().GetComponent<tq::Animator>());
  return m_animator.Get();
}

void DialogueActor::Start() { SetDefaultState(); }

void DialogueActor::SetAction(const std::string& action) {
  m_action = action;
  tq::Animator* animator = Controller();
  if (!animator) {
    tq::Log::Warning("DialogueActor on '{}': no Animator to play '{}' on", GetGameObject().Name(), action);
    return;
  }
  // An empty name starts no fade and only clears the flag, leaving the way out to the animation
  // controller; any other name fades in over 0.1 seconds and sets it.
  if (!action.empty()) animator->CrossFadeInFixedTime(action, kActionFade);
  animator->SetBool(kActionFlag, !action.empty());
}

void DialogueActor::SetDefaultState() { SetAction(DefaultAction); }

void DialogueActor::Reflect(tq::TypeRegistry& r) {
  r.Register<DialogueActor, tq::Behaviour>("DialogueActor")
      .Field("CharacterName", &DialogueActor::CharacterName)
      .Field("DefaultAction", &DialogueActor::DefaultAction)
      .Op("SetAction", &DialogueActor::SetAction)
      .Op("SetDefaultState", &DialogueActor::SetDefaultState);
}
