// --print-save and the save file through the built torqway program: a headless run of a scene
// holding DataManager writes the default record, and --print-save shows it without changing
// anything.

#include "game/frontend/SaveLoadData.h"
#include "tests/game/SaveLoadDataFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using savetest::Finished;
using savetest::MakeData;
using savetest::Slurp;
using savetest::WriteBytes;

// Runs the built program as a process of its own and checks its exit code, its two output streams
// and the files it leaves behind. Tests prepare the save and the preferences in this process, then
// point the program at the same data folder, so the two sides meet only through files on disk. The
// last test turns this round and lets the program write the save itself. The scratch folder holds
// content and paths that must stay apart from the data folder.
class PrintSaveTest : public savetest::SaveDataFixture {
protected:
  Finished Torqway(std::vector<std::string> args) {
    args.insert(args.begin(), TORQWAY_BINARY);
    return savetest::RunProgram(args, scratch.Path());
  }
  Finished PrintSave() { return Torqway({"--print-save", "--data-dir", folder.Path().string()}); }

  tq::test::TempFolder scratch;
};

TEST_F(PrintSaveTest, PrintsTheRecordAsJsonInFileOrder) {
  ASSERT_TRUE(SaveLoadData::SaveData(MakeData(4, 3, -30, true)).Ok());
  const std::string before = Slurp(SaveFile());
  Finished printed = PrintSave();
  ASSERT_EQ(printed.exitCode, 0) << printed.errors;
  // The ordered type keeps the keys as they were printed. The plain json type would sort them, and
  // the comparison could no longer show file order. dump() writes without spaces, so the layout of
  // the printout does not matter.
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(printed.output);
  EXPECT_EQ(json.dump(),
            R"({"Activity":4,"UnlockActivity":3,"m_PlayerData":{"PlayerCoins":-30},"TaskGenerateFirstTime":true})");
  EXPECT_EQ(Slurp(SaveFile()), before);
}

TEST_F(PrintSaveTest, NoSaveFileIsAnErrorNamingThePath) {
  Finished printed = PrintSave();
  EXPECT_EQ(printed.exitCode, 1);
  EXPECT_EQ(printed.output, "");
  EXPECT_NE(printed.errors.find(SaveFile().string()), std::string::npos) << printed.errors;
  EXPECT_NE(printed.errors.find("no save file"), std::string::npos) << printed.errors;
  // Asking for a missing save must not create one.
  EXPECT_FALSE(fs::exists(SaveFile()));
}

TEST_F(PrintSaveTest, ADamagedFileIsReportedAndLeftWhereItIs) {
  WriteBytes(SaveFile(), "\x00\x01\x00\x00\x00garbage");
  const std::string before = Slurp(SaveFile());
  Finished printed = PrintSave();
  EXPECT_EQ(printed.exitCode, 1);
  EXPECT_EQ(printed.output, "");
  EXPECT_NE(printed.errors.find(SaveFile().string()), std::string::npos) << printed.errors;
  EXPECT_EQ(Slurp(SaveFile()), before);
  // One match means that only the save itself is there, with no copy set aside under a longer name
  // such as "Gearloft.Data.damaged-" and a time.
  EXPECT_EQ(savetest::FilesStartingWith(folder.Path(), "Gearloft.Data").size(), 1u);
}

TEST_F(PrintSaveTest, PrintSaveAndPrintPrefsTogetherPrintBoth) {
  ASSERT_TRUE(SaveLoadData::SaveData(MakeData(2, 1, 7, false)).Ok());
  ASSERT_TRUE(prefs.Load().Ok());
  prefs.SetInt("coins", 12);
  // The program reads the preferences from disk, so the new value has to be written out before it
  // starts.
  ASSERT_TRUE(prefs.Flush().Ok());
  Finished printed = Torqway({"--print-save", "--print-prefs", "--data-dir", folder.Path().string()});
  ASSERT_EQ(printed.exitCode, 0) << printed.errors;
  // Two JSON texts come out in one stream, which would not parse as a single document, so the test
  // looks for a piece of each.
  EXPECT_NE(printed.output.find(R"("PlayerCoins": 7)"), std::string::npos) << printed.output;
  EXPECT_NE(printed.output.find(R"("coins")"), std::string::npos) << printed.output;
}

// The print commands only read: a folder that does not exist is reported, not created, and a
// read-only one is read (as root write permission cannot be taken away, so that case only runs
// for other users).
TEST_F(PrintSaveTest, PrintCommandsReadTheFolderAsItIs) {
  const fs::path nowhere = scratch.Path() / "never-made";
  Finished printed = Torqway({"--print-save", "--print-prefs", "--data-dir", nowhere.string()});
  // The missing save decides the exit code, yet the preferences are still printed, as an empty
  // object.
  EXPECT_EQ(printed.exitCode, 1) << "there is no save";
  EXPECT_NE(printed.output.find("{}"), std::string::npos) << "and no preferences: " << printed.output;
  EXPECT_FALSE(fs::exists(nowhere));

  if (::geteuid() == 0) return;
  ASSERT_TRUE(SaveLoadData::SaveData(MakeData(2, 1, 7, false)).Ok());
  // The execute right is needed to reach files inside the folder. Without the write right nothing
  // can be created, renamed or removed there, so a print command that tried to leave a file would
  // fail.
  fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  Finished readOnly = PrintSave();
  // The rights come back before the result is checked, so that the temporary folder can be cleared
  // away afterwards.
  fs::permissions(folder.Path(), fs::perms::owner_all);
  EXPECT_EQ(readOnly.exitCode, 0) << readOnly.errors;
}

TEST_F(PrintSaveTest, PrintPrefsOnAnUnreadableFileIsAnErrorNotAnAbort) {
  // A link that points to itself cannot be opened by any user, root included, so this case needs
  // no exception like the one above.
  fs::create_symlink(folder.Path() / "prefs.json", folder.Path() / "prefs.json"); // a loop
  Finished printed = Torqway({"--print-prefs", "--data-dir", folder.Path().string()});
  // An exit code of 1 with a message is a reported error; an abort would end the process by a
  // signal.
  EXPECT_EQ(printed.exitCode, 1);
  EXPECT_NE(printed.errors.find("prefs.json"), std::string::npos) << printed.errors;
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "prefs.json"));
}

// A content folder of its own, so the test depends only on DataManager being a scene type.
TEST_F(PrintSaveTest, AHeadlessRunWritesTheDefaultRecordThatPrintSaveShows) {
  const fs::path content = scratch.Path() / "content";
  fs::create_directories(content / "scenes");
  WriteBytes(content / "build.json", R"({ "scenes": ["Garage"] })");
  // The scene holds a single object with DataManager, so the save can come from nothing else in
  // it.
  WriteBytes(content / "scenes/Garage.json", R"({ "name": "Garage", "objects": [
      { "name": "DataManager", "components": [ { "type": "DataManager" } ] } ] })");

  Finished run = Torqway({"--headless", "--scene", "Garage", "--frames", "30", "--data-dir", folder.Path().string(),
                          "--content", content.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  // "Default" is the line for a start that finds no save. The second run below uses the same data
  // folder, finds the record this one wrote and logs "Load From file" in its place.
  EXPECT_NE(run.output.find("Default\n"), std::string::npos) << run.output;
  ASSERT_TRUE(fs::exists(SaveFile()));

  Finished printed = PrintSave();
  ASSERT_EQ(printed.exitCode, 0) << printed.errors;
  // The default record is all zeros and false, and PlayerCoins is present as 0, so the player
  // record exists and is not null.
  EXPECT_EQ(nlohmann::ordered_json::parse(printed.output).dump(),
            R"({"Activity":0,"UnlockActivity":0,"m_PlayerData":{"PlayerCoins":0},"TaskGenerateFirstTime":false})");

  Finished again = Torqway({"--headless", "--scene", "Garage", "--frames", "5", "--data-dir", folder.Path().string(),
                            "--content", content.string()});
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  EXPECT_NE(again.output.find("Load From file\n"), std::string::npos) << again.output;
}

} // namespace
