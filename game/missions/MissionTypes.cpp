#include "game/missions/MissionTypes.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/missions/ActionTrigger.h"
#include "game/missions/Activity.h"
#include "game/missions/ActivityManager.h"
#include "game/missions/Guide.h"
#include "game/missions/HiglighterHandler.h"

void RegisterMissionTypes() {
  auto& r = tq::TypeRegistry::Get();
  Activity::Reflect(r);
  ActionTrigger::Reflect(r);
  ActivityManager::Reflect(r);
  Guide::Reflect(r);
  HiglighterHandler::Reflect(r);
}
