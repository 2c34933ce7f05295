// --print-save and the save file through the built torqway program: a headless run of a scene
// holding DataManager writes the default record, and --print-save shows it without changing
// anything.

#include "game/frontend/SaveLoadData.h"
#include "tests/game/SaveLoadDataFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using savetest::Finished;
using savetest::MakeData;
using savetest::Slurp;
using savetest::WriteBytes;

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
  EXPECT_EQ(savetest::FilesStartingWith(folder.Path(), "Gearloft.Data").size(), 1u);
}

// A content folder of its own, so the test depends only on DataManager being a scene type.
TEST_F(PrintSaveTest, AHeadlessRunWritesTheDefaultRecordThatPrintSaveShows) {
  const fs::path content = scratch.Path() / "content";
  fs::create_directories(content / "scenes");
  WriteBytes(content / "build.json", R"({ "scenes": ["Garage"] })");
  WriteBytes(content / "scenes/Garage.json", R"({ "name": "Garage", "objects": [
      { "name": "DataManager", "components": [ { "type": "DataManager" } ] } ] })");

  Finished run = Torqway({"--headless", "--scene", "Garage", "--frames", "30", "--data-dir", folder.Path().string(),
                          "--content", content.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_NE(run.output.find("Default\n"), std::string::npos) << run.output;
  ASSERT_TRUE(fs::exists(SaveFile()));

  Finished printed = PrintSave();
  ASSERT_EQ(printed.exitCode, 0) << printed.errors;
  EXPECT_EQ(nlohmann::ordered_json::parse(printed.output).dump(),
            R"({"Activity":0,"UnlockActivity":0,"m_PlayerData":{"PlayerCoins":0},"TaskGenerateFirstTime":false})");

  Finished again = Torqway({"--headless", "--scene", "Garage", "--frames", "5", "--data-dir", folder.Path().string(),
                            "--content", content.string()});
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  EXPECT_NE(again.output.find("Load From file\n"), std::string::npos) << again.output;
}

} // namespace
