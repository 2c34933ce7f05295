/*
 * Gathers the registration of the conversation and cutscene types in one call, each type
 * describing its own fields and operations to the shared registry.
 */
#include "game/presentation/StoryTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/presentation/CarTimlineMovement.h"
#include "game/presentation/Cutscene.h"
#include "game/presentation/Dialogue.h"
#include "game/presentation/DialogueActor.h"
#include "game/presentation/DialogueContinue.h"
#include "game/presentation/DialogueManager.h"
#include "game/presentation/DialogueTrigger.h"
#include "game/presentation/Dialogues.h"
#include "game/presentation/TimelineController.h"
#include "game/presentation/TimelineEvents.h"
#include "game/presentation/TimelineHandler.h"
#include "game/presentation/TimelineManager.h"

void RegisterStoryTypes() {
  auto& r = tq::TypeRegistry::Get();
  // TimelineManager casts a Cutscene to int and uses it as an index into Custscens, so a value
  // added here must match the position of its timeline in that list.
  r.RegisterEnum<Cutscene>("Cutscene", {{"Level1", 0}});
  Dialogue::Reflect(r);
  Dialogues::Reflect(r);
  DialogueActor::Reflect(r);
  DialogueManager::Reflect(r);
  DialogueTrigger::Reflect(r);
  DialogueContinue::Reflect(r);
  TimelineHandler::Reflect(r);
  TimelineManager::Reflect(r);
  TimelineEvents::Reflect(r);
  TimelineController::Reflect(r);
  CarTimlineMovement::Reflect(r);
}
