/*
 * Connects the front-end to the program at two points: RegisterFrontendTypes hands the one shared
 * registry to each component's Reflect, and PrintSaveCommand wraps PrintSave as a command-line
 * entry whose function reads the save without going through DataManager.
 */
#include "game/frontend/FrontendTypes.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/frontend/ButtonNavigator.h"
#include "game/frontend/DataManager.h"
#include "game/frontend/LaguageSelection.h"
#include "game/frontend/LevelCard.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/PlayerSelection.h"
#include "game/frontend/SaveLoadData.h"
#include "game/frontend/load.h"
#include "game/frontend/splash.h"

#include <cstdio>

void RegisterFrontendTypes() {
  tq::TypeRegistry& registry = tq::TypeRegistry::Get();
  DataManager::Reflect(registry);
  splash::Reflect(registry);
  MainMenu::Reflect(registry);
  LevelSelection::Reflect(registry);
  LevelCard::Reflect(registry);
  load::Reflect(registry);
  PlayerSelection::Reflect(registry);
  LaguageSelection::Reflect(registry);
  ButtonNavigator::Reflect(registry);
}

int PrintSave(const tq::AppOptions&) {
  // Tested apart from reading so that a game never started gets its own message instead of a read
  // error.
  if (!SaveLoadData::FileCheck()) {
    tq::Log::Error("{}: there is no save file (it is written the first time the game starts)",
                   SaveLoadData::Path().string());
    return 1;
  }
  // Called without the flag that DataManager passes: here a damaged file and an unreadable one end
  // alike, with an error and nothing moved.
  tq::Result<GameData> data = SaveLoadData::ReadData();
  if (!data) {
    tq::Log::Error("The save file cannot be read: {}", data.ErrorMessage());
    return 1;
  }
  std::printf("%s\n", data->ToJson().dump(2).c_str());
  return 0;
}

tq::AppCommand PrintSaveCommand() {
  return {"--print-save", "Print the save record of the data folder as JSON and exit", &PrintSave};
}
