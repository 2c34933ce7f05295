#include "game/GameTypes.h"

void RegisterGameTypes() {}

std::vector<tq::AppCommand> GameCommands() { return {}; }
