#pragma once
// Holds one conversation of the scene and starts it when an event list calls TriggerDialogue.
// Its close-up camera is switched off at start, so it only shows while the conversation is open.

#include "engine/core/Behaviour.h"
#include "game/presentation/Dialogues.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class DialogueTrigger final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  Dialogues dialogues; ///< the conversation it starts

  /// DialogueManager.Instance.StartDialogue(dialogues). Scene event lists.
  void TriggerDialogue();

  void Start() override;
};
