#include "game/GameTypes.h"

#include "game/core/CoreTypes.h"
#include "game/demo/DemoTypes.h"
#include "game/frontend/FrontendTypes.h"
#include "game/missions/MissionTypes.h"

void RegisterGameTypes() {
  RegisterCoreTypes();
  RegisterMissionTypes();
  RegisterFrontendTypes();
  RegisterDemoTypes();
}

std::vector<tq::AppCommand> GameCommands() { return {PrintSaveCommand()}; }
