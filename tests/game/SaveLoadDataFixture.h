#pragma once
// Shared by the save-data tests: a world whose data folder and preference store live in a fresh
// temporary folder; the program runner and the BinaryFormatter peer come from tests/support.

#include "engine/io/DataFolder.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/PreferenceStore.h"
#include "game/frontend/GameData.h"
#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace savetest {

namespace fs = std::filesystem;

using tq::test::FindOnPath;
using tq::test::Finished;
using tq::test::MonoPeer;
using tq::test::RunProgram;
using tq::test::Slurp;

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

/// Every file of `folder` whose name starts with `prefix`.
inline std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  return found;
}

/// A world whose data folder (DataFolder::Current) and preference store are a fresh temporary
/// folder.
class SaveDataFixture : public tq::test::WorldFixture {
protected:
  SaveDataFixture() : prefs(folder.Path() / "prefs.json") { ShareFiles(world); }

  /// Gives `launch` (another run of the game, alive beside this one) the same data folder and
  /// preference store, and makes it the running world.
  void ShareFiles(tq::World& launch) {
    launch.Enter();
    tq::DataFolder::SetCurrent(folder.Path());
    tq::PlayerPrefs::SetStore(&prefs);
  }

  fs::path SaveFile() const { return folder.Path() / "Gearloft.Data"; }
  /// Errors logged whose text contains `fragment`.
  int ErrorsContaining(std::string_view fragment) const {
    int n = 0;
    for (const tq::LogLine& line : log.Lines())
      n += line.level == tq::LogLevel::Error && line.text.find(fragment) != std::string::npos;
    return n;
  }

  tq::test::TempFolder folder;
  tq::PreferenceStore prefs;
};

/// A GameData with these values (coins empty = m_PlayerData null).
inline GameData MakeData(std::int32_t activity, std::int32_t unlock, std::optional<std::int32_t> coins, bool flag) {
  GameData data;
  data.Activity = activity;
  data.UnlockActivity = unlock;
  data.m_PlayerData.reset();
  if (coins) data.m_PlayerData = PlayerData(*coins);
  data.TaskGenerateFirstTime = flag;
  return data;
}

/// The peer's "read" line for a record.
inline std::string PeerLine(const GameData& d) {
  return "Activity=" + std::to_string(d.Activity) + " UnlockActivity=" + std::to_string(d.UnlockActivity) +
         " PlayerCoins=" + (d.m_PlayerData ? std::to_string(d.m_PlayerData->PlayerCoins) : "null") +
         " TaskGenerateFirstTime=" + (d.TaskGenerateFirstTime ? "true" : "false") + "\n";
}

} // namespace savetest
