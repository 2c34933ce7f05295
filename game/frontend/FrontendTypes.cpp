#include "game/frontend/FrontendTypes.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/frontend/DataManager.h"
#include "game/frontend/SaveLoadData.h"

#include <cstdio>

void RegisterFrontendTypes() { DataManager::Reflect(tq::TypeRegistry::Get()); }

int PrintSave(const tq::AppOptions&) {
  if (!SaveLoadData::FileCheck()) {
    tq::Log::Error("{}: there is no save file (it is written the first time the game starts)",
                   SaveLoadData::Path().string());
    return 1;
  }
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
