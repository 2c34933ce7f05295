#include "game/missions/MissionTypes.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/missions/Activity.h"
#include "game/missions/ActivityManager.h"
#include "game/missions/Guide.h"
#include "game/missions/HiglighterHandler.h"

void RegisterMissionTypes() {
  auto& r = tq::TypeRegistry::Get();
  r.Register<Activity, tq::Behaviour>("Activity")
      .Field("LevelDiscription", &Activity::LevelDiscription)
      .Field("PlayerInitPosition", &Activity::PlayerInitPosition)
      .Field("Cash", &Activity::Cash)
      .Field("OnInitDelayTimer", &Activity::OnInitDelayTimer)
      .Field("OnInit", &Activity::OnInit)
      .Field("OnComplete", &Activity::OnComplete)
      .Field("OnFailed", &Activity::OnFailed)
      .Op("OnActivityInit", &Activity::OnActivityInit)
      .Op<void()>("ActivityComplete", &Activity::ActivityComplete)
      .Op<void(float)>("ActivityComplete", &Activity::ActivityComplete)
      .Op("ActivityFailed", &Activity::ActivityFailed);

  r.Register<ActivityManager, tq::Behaviour>("ActivityManager")
      .Field("InitFromGameManager", &ActivityManager::InitFromGameManager)
      .Field("Activities", &ActivityManager::Activities)
      .Field("Activity", &ActivityManager::Activity)
      .Op("Init", &ActivityManager::Init)
      .Op("GetActivites", &ActivityManager::GetActivites)
      .Op("NextActivity", &ActivityManager::NextActivity)
      .Op("CurrentActivityComplete", &ActivityManager::CurrentActivityComplete)
      .Op<void()>("NexActivityUnlock", &ActivityManager::NexActivityUnlock)
      .Op<void(int)>("NexActivityUnlock", &ActivityManager::NexActivityUnlock);

  r.Register<Guide, tq::Behaviour>("Guide").Field("prefs", &Guide::prefs).Op("CheckGuide", &Guide::CheckGuide);
  r.Register<HiglighterHandler, tq::Behaviour>("HiglighterHandler").Op("Highlight", &HiglighterHandler::Highlight);
}
