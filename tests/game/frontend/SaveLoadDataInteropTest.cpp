// The save file against the real .NET BinaryFormatter (mono) in both directions: what the game
// writes loads there as GameData and PlayerData with our values, and what it writes, under the
// game's assembly name or another, loads here.

#include "game/frontend/DataManager.h"
#include "game/frontend/SaveLoadData.h"
#include "tests/game/SaveLoadDataFixture.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using savetest::MakeData;
using savetest::MonoPeer;
using savetest::PeerLine;

class SaveLoadDataInteropTest : public savetest::SaveDataFixture {
protected:
  void SetUp() override { ASSERT_TRUE(MonoPeer::Get().Problem().empty()) << MonoPeer::Get().Problem(); }

  static savetest::Finished PeerRead(const char* program, const std::filesystem::path& file) {
    return MonoPeer::Get().Run(program, {"read", file.string()});
  }
  void PeerWrite(const char* program, const GameData& d) {
    savetest::Finished wrote = MonoPeer::Get().Run(
        program, {"write", SaveFile().string(), std::to_string(d.Activity), std::to_string(d.UnlockActivity),
                  std::to_string(d.m_PlayerData->PlayerCoins), d.TaskGenerateFirstTime ? "true" : "false"});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.errors;
  }
};

const std::vector<GameData> kRecords = {
    GameData(),
    MakeData(7, 3, 250, true),
    MakeData(-1, INT32_MAX, INT32_MIN, true),
    MakeData(9, 8, -30, false),
};

TEST_F(SaveLoadDataInteropTest, OurSaveFilesLoadInBinaryFormatter) {
  for (const GameData& data : kRecords) {
    ASSERT_TRUE(SaveLoadData::SaveData(data).Ok());
    savetest::Finished read = PeerRead(MonoPeer::kGame, SaveFile());
    EXPECT_EQ(read.exitCode, 0) << read.errors;
    EXPECT_EQ(read.output, PeerLine(data));
  }
}

TEST_F(SaveLoadDataInteropTest, BinaryFormatterSaveFilesLoadForBothLibraryNames) {
  for (const char* program : {MonoPeer::kGame, MonoPeer::kOther}) {
    for (const GameData& data : kRecords) {
      PeerWrite(program, data);
      std::optional<GameData> loaded = SaveLoadData::LoadData();
      ASSERT_TRUE(loaded.has_value()) << program << " " << PeerLine(data) << log.Lines().back().text;
      EXPECT_EQ(*loaded, data) << program;
    }
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SaveLoadDataInteropTest, ANullPlayerRecordFromBinaryFormatterLoads) {
  ASSERT_EQ(MonoPeer::Get().Run(MonoPeer::kGame, {"write-null-player", SaveFile().string()}).exitCode, 0);
  std::optional<GameData> loaded = SaveLoadData::LoadData();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, MakeData(0, 0, std::nullopt, false));
}

// The whole path: the manager's first-launch file and a coin change, read by .NET; a file .NET
// wrote, picked up by the manager at its next start.
TEST_F(SaveLoadDataInteropTest, DataManagerFilesAndBinaryFormatterFilesAreInterchangeable) {
  {
    tq::World run;
    ShareFiles(run);
    DataManager& manager = run.ActiveScene().CreateObject("DataManager").AddComponent<DataManager>();
    EXPECT_EQ(PeerRead(MonoPeer::kGame, SaveFile()).output, PeerLine(MakeData(0, 0, 0, false)));
    manager.SetCoins(20);
    manager.SetCoins(-50);
    EXPECT_EQ(PeerRead(MonoPeer::kGame, SaveFile()).output, PeerLine(MakeData(0, 0, -30, false)));
  }
  PeerWrite(MonoPeer::kOther, MakeData(6, 6, 1200, true));
  log.Clear();
  tq::World next;
  ShareFiles(next);
  DataManager& manager = next.ActiveScene().CreateObject("DataManager").AddComponent<DataManager>();
  EXPECT_EQ(log.Count("Load From file"), 1);
  EXPECT_EQ(manager.Data, MakeData(6, 6, 1200, true));
  manager.SetCoins(1);
  // Rewritten under the game's own library name, so the game's assembly reads it.
  EXPECT_EQ(PeerRead(MonoPeer::kGame, SaveFile()).output, PeerLine(MakeData(6, 6, 1201, true)));
}

} // namespace
