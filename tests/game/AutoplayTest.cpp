// The built program's automatic player on the shipped game: from a fresh data folder it goes
// through the front end into the workshop and plays what the first mission offers, and a step
// the game never lets it do ends the run with a non-zero exit naming the step.

#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tq::test::Finished;

std::vector<std::string> AutoplayLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("autoplay: ", 0) == 0) lines.push_back(line);
  return lines;
}

// The lines, each with its " done in ..." tail cut off, so they compare as text.
std::vector<std::string> Steps(const std::vector<std::string>& lines) {
  std::vector<std::string> steps;
  for (const auto& line : lines) {
    const auto done = line.find(": done in ");
    steps.push_back(done == std::string::npos ? line : line.substr(0, done) + ": done");
  }
  return steps;
}

class AutoplayTest : public ::testing::Test {
protected:
  Finished Autoplay(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{TORQWAY_BINARY, "--headless",        "--autoplay", "--seed", "7",
                                  "--data-dir",   data.Path().string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return tq::test::RunProgram(argv, scratch.Path());
  }
  tq::test::TempFolder data;
  tq::test::TempFolder scratch;
};

TEST_F(AutoplayTest, FromAFreshDataFolderItReachesTheGarageAndPlaysWhatTheFirstMissionOffers) {
  const Finished run = Autoplay();
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  const auto lines = AutoplayLines(run.output);
  ASSERT_FALSE(lines.empty()) << run.output;
  const std::vector<std::string> expected{
      "autoplay: going on from mission 0, starting in Splash",
      "autoplay: front end: wait for UI/Menu/Play: done",
      "autoplay: front end: press \"Lang_English\": done",
      "autoplay: front end: press \"FE_Close\": done",
      "autoplay: front end: press \"FE_Play\": done",
      "autoplay: front end: press \"Mission_FirstDay\": done",
      "autoplay: front end: note coins from UI/Balance/Amount: done",
      "autoplay: front end: press \"FE_Select\": done",
      "autoplay: mission 0 (FirstDay): wait for HUD/BriefPanel: done",
      "autoplay: mission 0 (FirstDay): press \"UI_GotIt\": done",
      "autoplay: mission 0 (FirstDay): walk Player to CustomerCar/WheelFL (within 0.9 m, by HUD/Controls/Joystick): "
      "done",
      "autoplay: mission 0 (FirstDay): no playable steps yet",
  };
  std::vector<std::string> steps = Steps(lines);
  steps.pop_back(); // the summary
  EXPECT_EQ(steps, expected) << run.output;
  EXPECT_EQ(lines.back().rfind("autoplay: summary: missions completed 0, coins 500, frames ", 0), 0u) << lines.back();
  EXPECT_NE(lines.back().find(" s, wall time "), std::string::npos) << lines.back();
}

TEST_F(AutoplayTest, ASecondRunOnTheSameFolderSkipsTheFirstStartLanguagePanel) {
  ASSERT_EQ(Autoplay().exitCode, 0);
  const Finished again = Autoplay();
  EXPECT_EQ(again.exitCode, 0) << again.output << again.errors;
  const auto lines = AutoplayLines(again.output);
  auto has = [&](const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  EXPECT_TRUE(has("autoplay: front end: press \"Lang_English\": skipped, not offered within 2.0 s")) << again.output;
  EXPECT_TRUE(has("autoplay: mission 0 (FirstDay): no playable steps yet")) << again.output;
}

TEST_F(AutoplayTest, TheCompletePanelStepsCarryTheRunIntoTheNextMissionWithTheRewardCounted) {
  // Skip stands in for a mission's own steps (the shipped plan forbids it): what follows it is
  // how every mission stage ends.
  tq::test::TempFolder content;
  fs::copy(fs::path(TORQWAY_SOURCE_DIR) / "content", content.Path(), fs::copy_options::recursive);
  const fs::path plan = content.Path() / "autoplay";
  std::ofstream(plan / "Playthrough.json")
      << R"({"stages": ["FrontEnd.json", "FirstDay.json", "OilChange.json"], "failWhenShown": ["HUD/FailedPanel"]})";
  std::ofstream(plan / "FirstDay.json") << R"({"name": "FirstDay", "mission": 0, "card": "Mission_FirstDay", "steps": [
      {"waitFor": "HUD/BriefPanel", "timeout": 60}, {"press": "UI_GotIt"}, {"press": "UI_SkipMission"},
      {"waitFor": "HUD/CompletePanel"}, {"note": "coins", "text": "HUD/CompletePanel/RewardText"},
      {"press": "UI_NextMission", "under": "HUD/CompletePanel"}]})";
  std::ofstream(plan / "OilChange.json")
      << R"({"name": "OilChange", "mission": 1, "card": "Mission_OilChange", "playable": false, "steps": [
      {"waitFor": "HUD/BriefPanel", "timeout": 60}, {"press": "UI_GotIt"}]})";
  const Finished run = Autoplay({"--content", content.Path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  const auto steps = Steps(AutoplayLines(run.output));
  ASSERT_GE(steps.size(), 4u) << run.output;
  const std::vector<std::string> tail(steps.end() - 4, steps.end() - 1);
  EXPECT_EQ(tail, (std::vector<std::string>{"autoplay: mission 1 (OilChange): wait for HUD/BriefPanel: done",
                                            "autoplay: mission 1 (OilChange): press \"UI_GotIt\": done",
                                            "autoplay: mission 1 (OilChange): no playable steps yet"}))
      << run.output;
  EXPECT_NE(run.output.find("autoplay: mission 0 (FirstDay): complete\n"), std::string::npos) << run.output;
  EXPECT_EQ(steps.back().rfind("autoplay: summary: missions completed 1, coins 600, ", 0), 0u) << steps.back();
}

TEST_F(AutoplayTest, AMissionThatFailsEndsTheRunAsSoonAsTheFailedPanelShows) {
  tq::test::TempFolder content;
  fs::copy(fs::path(TORQWAY_SOURCE_DIR) / "content", content.Path(), fs::copy_options::recursive);
  const fs::path plan = content.Path() / "autoplay";
  std::ofstream(plan / "Playthrough.json")
      << R"({"stages": ["FrontEnd.json", "FirstDay.json"], "failWhenShown": ["HUD/FailedPanel"]})";
  std::ofstream(plan / "FirstDay.json") << R"({"name": "FirstDay", "mission": 0, "card": "Mission_FirstDay", "steps": [
      {"waitFor": "HUD/BriefPanel", "timeout": 60}, {"press": "UI_GotIt"}, {"press": "UI_GiveUp"}, {"wait": 20}]})";
  const Finished run = Autoplay({"--content", content.Path().string()});
  EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
  const auto lines = AutoplayLines(run.output);
  ASSERT_GE(lines.size(), 2u) << run.output;
  EXPECT_EQ(lines[lines.size() - 2], "autoplay: mission 0 (FirstDay): wait 20 s: failed: HUD/FailedPanel is shown");
}

TEST_F(AutoplayTest, AStepTheGameNeverAllowsFailsTheRunNamingTheStepAndWhy) {
  // The shipped content with the first mission asking for a panel that never opens by itself.
  tq::test::TempFolder content;
  fs::copy(fs::path(TORQWAY_SOURCE_DIR) / "content", content.Path(), fs::copy_options::recursive);
  std::ofstream(content.Path() / "autoplay" / "FirstDay.json")
      << R"({"name": "FirstDay", "mission": 0, "card": "Mission_FirstDay", "steps": [{"waitFor": "HUD/CompletePanel", "timeout": 2}]})";
  const Finished run = Autoplay({"--content", content.Path().string()});
  EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
  const auto lines = AutoplayLines(run.output);
  ASSERT_GE(lines.size(), 2u) << run.output;
  EXPECT_EQ(lines[lines.size() - 2], "autoplay: mission 0 (FirstDay): wait for HUD/CompletePanel: failed after 2.0 s: "
                                     "HUD/CompletePanel is not shown");
  EXPECT_EQ(lines.back().rfind("autoplay: summary: missions completed 0, coins 500, ", 0), 0u) << lines.back();
}

TEST_F(AutoplayTest, ABrokenPlanIsRefusedBeforeTheGameStarts) {
  tq::test::TempFolder content;
  fs::copy(fs::path(TORQWAY_SOURCE_DIR) / "content", content.Path(), fs::copy_options::recursive);
  std::ofstream(content.Path() / "autoplay" / "FirstDay.json") << R"({"name": "FirstDay", "steps": [{"jump": 1}]})";
  const Finished run = Autoplay({"--content", content.Path().string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("FirstDay.json: /steps/0: needs exactly one action"), std::string::npos) << run.errors;
  EXPECT_TRUE(AutoplayLines(run.output).empty());
}

TEST_F(AutoplayTest, TheCheckCommandNamesATermThePlanPressesThatNoTableHas) {
  tq::test::TempFolder content;
  fs::copy(fs::path(TORQWAY_SOURCE_DIR) / "content", content.Path(), fs::copy_options::recursive);
  std::ofstream(content.Path() / "autoplay" / "FirstDay.json")
      << R"({"name": "FirstDay", "mission": 0, "card": "Mission_FirstDay", "steps": [{"press": "UI_NoSuchTerm"}]})";
  const Finished run =
      tq::test::RunProgram({TORQWAY_BINARY, "--check", "--content", content.Path().string()}, scratch.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("stage 'FirstDay': press \"UI_NoSuchTerm\": the term is in no language table"),
            std::string::npos)
      << run.output;
}

} // namespace
