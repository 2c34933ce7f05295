#include "game/GameTypes.h"

#include "game/core/CoreTypes.h"
#include "game/missions/MissionTypes.h"

void RegisterGameTypes() {
  RegisterCoreTypes();
  RegisterMissionTypes();
}

std::vector<tq::AppCommand> GameCommands() { return {}; }
