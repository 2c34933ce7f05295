/*
 * Puts the mission components into the shared type registry by calling the static Reflect of each
 * one in turn. No result is passed from one call to the next; the registry is the only thing they
 * share.
 */
#include "game/missions/MissionTypes.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/missions/ActionTrigger.h"
#include "game/missions/Activity.h"
#include "game/missions/ActivityManager.h"
#include "game/missions/ButtonEventsAssign.h"
#include "game/missions/ButtonInvoker.h"
#include "game/missions/ConditionalTriggerEvents.h"
#include "game/missions/DelayTriggerEvent.h"
#include "game/missions/EventTriggers.h"
#include "game/missions/EventTriggersDelay.h"
#include "game/missions/GenerateColliders.h"
#include "game/missions/Guide.h"
#include "game/missions/HiglighterHandler.h"
#include "game/missions/LookAtTrigger.h"
#include "game/missions/MakeChildEvent.h"
#include "game/missions/TriggerEvents.h"

void RegisterMissionTypes() {
  // Bound by reference so that the calls below fill the registry that Get returns. A new component
  // needs both its include above and a Reflect call here.
  auto& r = tq::TypeRegistry::Get();
  Activity::Reflect(r);
  ActionTrigger::Reflect(r);
  ConditionalTriggerEvents::Reflect(r);
  ButtonEventsAssign::Reflect(r);
  ButtonInvoker::Reflect(r);
  DelayTriggerEvent::Reflect(r);
  EventTriggers::Reflect(r);
  EventTriggersDelay::Reflect(r);
  GenerateColliders::Reflect(r);
  LookAtTrigger::Reflect(r);
  MakeChildEvent::Reflect(r);
  TriggerEvents::Reflect(r);
  ActivityManager::Reflect(r);
  Guide::Reflect(r);
  HiglighterHandler::Reflect(r);
}
