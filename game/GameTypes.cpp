/*
 * Gathers what the game's modules offer the engine: their component types, a command and a scene
 * check. RegisterGameTypes only forwards to each module's own registration function, so a new
 * module needs a call there.
 */
#include "game/GameTypes.h"

#include "game/ads/AdsTypes.h"
#include "game/analytics/AnalyticsTypes.h"
#include "game/core/CoreTypes.h"
#include "game/demo/DemoTypes.h"
#include "game/frontend/FrontendTypes.h"
#include "game/missions/MissionTypes.h"
#include "game/player/CharacterTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/presentation/PresentationTypes.h"
#include "game/presentation/StoryContentCheck.h"
#include "game/presentation/StoryTypes.h"
#include "game/tasks/TaskTypes.h"

void RegisterGameTypes() {
  RegisterCoreTypes();
  RegisterPlayerTypes();
  RegisterPresentationTypes();
  RegisterMissionTypes();
  RegisterFrontendTypes();
  RegisterDemoTypes();
  RegisterTaskTypes();
  RegisterStoryTypes();
  tq::RegisterCharacterTypes();
  RegisterAdsTypes();
  RegisterAnalyticsTypes();
}

std::vector<tq::AppCommand> GameCommands() { return {PrintSaveCommand()}; }

// The check is passed by address and not run here, whereas PrintSaveCommand() above is called to
// build its entry.
std::vector<tq::SceneCheck> GameContentChecks() { return {&StoryContentCheck::CheckScene}; }
