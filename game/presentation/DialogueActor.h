#pragma once
// A workshop character who speaks and gestures in conversations (the boss, the customers): its
// name for the dialogue box and the named actions of the shared controller it plays, holding
// the controller's "Action" flag while one plays. It has no locomotion of its own.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace tq {
class Animator;
class TypeRegistry;
} // namespace tq

class DialogueActor final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::string CharacterName; ///< shown as the speaker's name: a language term, else as written
  std::string DefaultAction; ///< controller state of the default action; empty = just stands

  /// Plays the controller state `action` (0.1 s cross-fade) and holds "Action"; an empty name
  /// lets the character go back to standing. Dialogue lines through their event lists.
  void SetAction(const std::string& action);
  /// Back to `DefaultAction`. The dialogue at the end of a conversation.
  void SetDefaultState();
  /// The action now playing ("" while standing).
  const std::string& CurrentAction() const { return m_action; }

  void Start() override;

private:
  tq::Animator* Controller();

  tq::Ref<tq::Animator> m_animator;
  std::string m_action;
};
