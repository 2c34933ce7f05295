// The built program from a fresh data folder, driven by a committed input script through the real
// pointer and key path: splash, menu, level 1, character 0, the workshop's first mission, home to
// the menu, and Escape then yes to quit with everything written. The script waits out the
// interstitials and the app-open ad that the play, choose and pause presses bring up headless.

#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class FrontendFlowTest : public ::testing::Test {
protected:
  tq::test::Finished Torqway(std::vector<std::string> args) {
    args.insert(args.begin(), TORQWAY_BINARY);
    return tq::test::RunProgram(args, scratch.Path());
  }
  tq::test::TempFolder data;
  tq::test::TempFolder scratch;
};

TEST_F(FrontendFlowTest, AScriptGoesFromTheSplashToTheWorkshopAndBackAndQuits) {
  const fs::path dump = scratch.Path() / "dump.json";
  const auto run = Torqway({"--headless", "--frames", "20000", "--stats", "--data-dir", data.Path().string(), "--input",
                            std::string(TORQWAY_TEST_DATA) + "/frontend_flow.json", "--dump", dump.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors.find("error"), std::string::npos) << run.errors;

  // Each screen in turn, the first mission started, and the menu again.
  const std::vector<std::string> expected = {"Default",
                                             "Screen: Torqway Main Menu",
                                             "Unlocked Level : 0",
                                             "Screen: LevelSelection",
                                             "Screen: Character Selection",
                                             "FirstDay Activity Start",
                                             "Screen: Torqway Main Menu"};
  const std::vector<std::string> lines = Lines(run.output);
  size_t at = 0;
  for (const std::string& line : lines)
    if (at < expected.size() && line == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << "missing from here on: " << (at < expected.size() ? expected[at] : "") << "\n"
                                 << run.output;
  // Leaving the menu the first time brought the top banner in (the menu's in-house set-up asks
  // for it then), and it has stayed over the later screens.
  EXPECT_NE(run.output.find("HandleAdLoaded event received"), std::string::npos) << run.output;
  // The quit came from the script's "yes", long before the frame limit.
  std::smatch frames;
  const std::string all = run.output + run.errors;
  ASSERT_TRUE(std::regex_search(all, frames, std::regex("frames ([0-9]+),"))) << all;
  EXPECT_LT(std::stoi(frames[1]), 2080) << "the run ended at the script's yes (frame 2000)";

  std::ifstream in(dump);
  const auto world = nlohmann::json::parse(in);
  EXPECT_EQ(world["scenes"][0]["name"], "Menu");

  const auto prefs = nlohmann::json::parse(Torqway({"--print-prefs", "--data-dir", data.Path().string()}).output);
  const auto& values = prefs["values"];
  const std::pair<const char*, int> keys[] = {{"Activity", 0}, {"PlayerBought", 0}, {"Player0", 1}, {"coins", 500},
                                              {"Mute", 2},     {"First", 1},        {"language", 0}};
  for (const auto& [key, value] : keys) {
    ASSERT_TRUE(values.contains(key)) << key;
    EXPECT_EQ(values[key]["int"], value) << key;
  }
  EXPECT_EQ(Torqway({"--print-save", "--data-dir", data.Path().string()}).exitCode, 0) << "the save record is there";
}

} // namespace
