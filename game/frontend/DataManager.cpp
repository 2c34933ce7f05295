/*
 * Holds one save record in memory and keeps it in step with the file reached through SaveLoadData.
 * Initialized claims the world's slot and fills Data once; after that SetCoins, Save and
 * SaveAndLoad change or store it, and each write passes through WriteData, which refuses while
 * m_saveBlocked is set. A failed read takes one of two paths: KeepUnreadable leaves the file and
 * blocks saving, while SetAside moves the file away so that a new one can take its path.
 */
#include "game/frontend/DataManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/frontend/SaveLoadData.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// The slot is asked first and the scene search is only the fallback; its result is stored in the
// slot, so later calls need no search.
DataManager* DataManager::Instance() {
  if (DataManager* registered = s_instance.Get()) return registered;
  tq::World* world = tq::World::TryRunning();
  if (!world) return nullptr;
  DataManager* found = world->FindFirst<DataManager>();
  WorldSlot<DataManager>::Set(*world, found);
  return found;
}

void DataManager::Initialized() {
  tq::World& world = GetWorld() ? *GetWorld() : tq::World::Running();
  // This check comes before any file access: a second copy leaves here without reading or writing
  // the save, so the registered instance stays its sole owner.
  if (DataManager* registered = WorldSlot<DataManager>::In(world); registered && registered != this) {
    world.Destroy(GetGameObject());
    return;
  }
  // Without this flag a repeated call on the registered instance would read the file over changes
  // to Data not yet saved.
  if (m_initialized) return;
  m_initialized = true;
  WorldSlot<DataManager>::Set(world, this);
  world.DontDestroyOnLoad(GetGameObject());

  if (SaveLoadData::FileCheck()) {
    bool unreadable = false;
    tq::Result<GameData> read = SaveLoadData::ReadData(&unreadable);
    if (read) {
      Data = std::move(*read);
      tq::Log::Info("Load From file");
      return;
    }
    // Both failure paths start from a default record in memory. It reaches the file only when
    // SetAside has freed the path; otherwise it lasts for this run alone.
    Data = GameData();
    if (unreadable)
      KeepUnreadable(read.ErrorMessage());
    else if (SetAside(read.ErrorMessage()))
      WriteData();
  } else {
    Data = GameData();
    WriteData();
  }
  tq::Log::Info("Default");
}

// The sum is formed in 64 bits before clamping: 2147483000 coins plus 1000 gives 2147484000,
// stored as 2147483647. The label is set before saving, so it shows the new balance even when the
// write fails.
void DataManager::SetCoins(int coins, tq::Text* label) {
  if (!Data.m_PlayerData) Data.m_PlayerData = PlayerData(0);
  // Saturate rather than wrap: a huge reward must not turn into a debt.
  const std::int64_t sum =
      std::clamp<std::int64_t>(std::int64_t{Data.m_PlayerData->PlayerCoins} + coins,
                               std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  Data.m_PlayerData->PlayerCoins = static_cast<std::int32_t>(sum);
  if (label) label->SetText(std::to_string(sum));
  SaveAndLoad();
}

int DataManager::GetCoins() const { return Data.m_PlayerData ? Data.m_PlayerData->PlayerCoins : 0; }

void DataManager::Save() { WriteData(); }

// Unlike Initialized, a failed read here keeps Data, since it already holds this run's progress.
void DataManager::Load() {
  if (!SaveLoadData::FileCheck()) {
    SaveLoadData::LoadData(); // logs "No File Found"
    return;
  }
  bool unreadable = false;
  tq::Result<GameData> read = SaveLoadData::ReadData(&unreadable);
  if (read) {
    Data = std::move(*read);
    return;
  }
  if (unreadable) {
    KeepUnreadable(read.ErrorMessage());
    return;
  }
  // Data is newer than anything the damaged file could hold, so it becomes the file.
  if (SetAside(read.ErrorMessage())) WriteData();
}

void DataManager::SaveAndLoad() {
  // Reloading after a failed write would replace the new values with the old file's.
  if (WriteData()) Load();
}

// False means either that saving is blocked or that SaveData failed; SaveAndLoad relies on this to
// skip its reload.
bool DataManager::WriteData() {
  if (m_saveBlocked) {
    tq::Log::Error("{}: not saved, the unreadable save file there is kept as it is", SaveLoadData::Path().string());
    return false;
  }
  return SaveLoadData::SaveData(Data).Ok();
}

void DataManager::KeepUnreadable(const std::string& reason) {
  // The progress in it may be whole: replacing it with a fresh record would lose it.
  if (!m_saveBlocked)
    tq::Log::Error("The save file cannot be read ({}); it is left as it is and progress is not saved this run", reason);
  // Set after the test above, so the error is logged once however often Load is called.
  m_saveBlocked = true;
}

bool DataManager::SetAside(const std::string& reason) {
  tq::Result<std::filesystem::path> moved = SaveLoadData::SetAsideData();
  if (!moved) {
    m_saveBlocked = true;
    tq::Log::Error("The save file cannot be read ({}) and cannot be moved aside ({}); it is left as it is and "
                   "progress is not saved this run",
                   reason, moved.ErrorMessage());
    return false;
  }
  // The path is free again, so a block left by an earlier failed attempt is lifted; WriteData
  // would otherwise refuse the new record.
  m_saveBlocked = false;
  tq::Log::Error("The save file cannot be read ({}); it was moved aside to '{}' so that '{}' can be written afresh",
                 reason, moved->string(), SaveLoadData::Path().string());
  return true;
}

void DataManager::Reflect(tq::TypeRegistry& registry) {
  registry.Register<DataManager, tq::Behaviour>("DataManager")
      .Op("Save", &DataManager::Save)
      .Op("Load", &DataManager::Load)
      .Op("SaveAndLoad", &DataManager::SaveAndLoad);
}
