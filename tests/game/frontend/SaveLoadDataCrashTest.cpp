// The save file under kills: a writer killed at random moments never leaves a torn save, and the
// next start of the game removes the temporaries such kills leave, of this build's writer and of
// older ones.

#include "game/frontend/SaveLoadData.h"
#include "tests/game/SaveLoadDataFixture.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using savetest::Finished;
using savetest::MakeData;

class SaveLoadDataCrashTest : public savetest::SaveDataFixture {
protected:
  std::vector<fs::path> Temporaries() const {
    std::vector<fs::path> found;
    for (const fs::path& f : savetest::FilesStartingWith(folder.Path(), ""))
      if (f.filename().string().find(".tmp-") != std::string::npos) found.push_back(f);
    return found;
  }

  // A start of the game on this data folder, with a content folder of one empty scene.
  Finished StartTheGame() {
    const fs::path content = scratch.Path() / "content";
    fs::create_directories(content / "scenes");
    savetest::WriteBytes(content / "build.json", R"({ "scenes": ["Empty"] })");
    savetest::WriteBytes(content / "scenes/Empty.json", R"({ "name": "Empty", "objects": [] })");
    return savetest::RunProgram({TORQWAY_BINARY, "--headless", "--frames", "1", "--data-dir", folder.Path().string(),
                                 "--content", content.string()},
                                scratch.Path());
  }

  tq::test::TempFolder scratch;
};

TEST_F(SaveLoadDataCrashTest, TheSaveIsPrivateToTheUserAndLeavesNoTemporary) {
  ASSERT_TRUE(SaveLoadData::SaveData(MakeData(1, 2, 3, true)).Ok());
  struct stat st {};
  ASSERT_EQ(::stat(SaveFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(SaveLoadDataCrashTest, AKillDuringASaveLeavesAWholeSaveAndTheNextStartNoTemporary) {
  ASSERT_TRUE(SaveLoadData::SaveData(MakeData(0, 0, 0, false)).Ok());
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 20000);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (std::int32_t i = 1;; ++i) (void)SaveLoadData::SaveData(MakeData(i, i, i, true));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    // Whatever the moment, the save is one whole record.
    tq::Result<GameData> read = SaveLoadData::ReadData();
    ASSERT_TRUE(read) << read.ErrorMessage();
    EXPECT_EQ(read->Activity, read->UnlockActivity);

    // Leftovers of older builds' writer too: "<file>.tmp-<process id>".
    savetest::WriteBytes(folder.Path() / "Gearloft.Data.tmp-4242", "half a save");
    savetest::WriteBytes(folder.Path() / "prefs.json.tmp-Ab3xYz", "half the preferences");
    ASSERT_GE(Temporaries().size(), 2u);
    Finished started = StartTheGame();
    ASSERT_EQ(started.exitCode, 0) << started.output << started.errors;
    EXPECT_EQ(Temporaries(), std::vector<fs::path>{});
    EXPECT_TRUE(SaveLoadData::ReadData()) << "the start left the save alone";
  }
}

// Only temporaries go: a file whose name merely looks alike stays.
TEST_F(SaveLoadDataCrashTest, TheStartLeavesOtherFilesAlone) {
  for (const char* name : {"Gearloft.Data.tmp-", "notes.tmp-draft-one", "Gearloft.Data.damaged-20260101T000000Z"})
    savetest::WriteBytes(folder.Path() / name, "keep");
  Finished started = StartTheGame();
  ASSERT_EQ(started.exitCode, 0) << started.errors;
  for (const char* name : {"Gearloft.Data.tmp-", "notes.tmp-draft-one", "Gearloft.Data.damaged-20260101T000000Z"})
    EXPECT_TRUE(fs::exists(folder.Path() / name)) << name;
}

} // namespace
