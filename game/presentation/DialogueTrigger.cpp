/*
 * Keeps the close-up camera of its conversation inactive from the start and hands the conversation
 * to the scene's DialogueManager on demand.
 */
#include "game/presentation/DialogueTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/presentation/DialogueManager.h"

void DialogueTrigger::Start() {
  if (tq::VirtualCamera* focus = dialogues.Focus.Get()) focus->GetGameObject().SetActive(false);
}

void DialogueTrigger::TriggerDialogue() {
  DialogueManager* manager = DialogueManager::Instance();
  // Logged with the object's name, so the trigger in question can be found; the conversation is
  // then not started.
  if (!manager) {
    tq::Log::Error("DialogueTrigger on '{}': the scene has no DialogueManager", GetGameObject().Name());
    return;
  }
  manager->StartDialogue(dialogues);
}

void DialogueTrigger::Reflect(tq::TypeRegistry& r) {
  r.Register<DialogueTrigger, tq::Behaviour>("DialogueTrigger")
      .Field("dialogues", &DialogueTrigger::dialogues)
      .Op("TriggerDialogue", &DialogueTrigger::TriggerDialogue);
}
