// The built program's automatic player on the shipped game: from a fresh data folder it goes
// through the front end into the workshop and finishes the first mission, and a step the game
// never lets it do ends the run with a non-zero exit naming the step.

#include "tests/support/GameRuns.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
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

// The test-ad network's timing decides whether an ad is up when the player presses on: these
// pin it either way. Nothing loads within a run, or everything loads at once and stays on screen
// until someone closes it (as with a window, where nobody closes it for the player).
const std::vector<std::string> kNoAdLoads{"TORQWAY_TEST_ADS_LOAD_SECONDS=600"};
const std::vector<std::string> kAdsStayUp{"TORQWAY_TEST_ADS_LOAD_SECONDS=0.1",
                                          "TORQWAY_TEST_ADS_HEADLESS_CLOSE_SECONDS=600"};

constexpr int kFreshCoins = 500;

// The rewards the Garage's ten missions pay, as the scene gives them.
int TheTenRewards() {
  const auto garage = nlohmann::json::parse(std::ifstream(tq::test::ShippedContent() / "scenes/Garage.json"));
  int sum = 0, missions = 0;
  for (const auto& o : garage["objects"])
    if (o["name"] == "Activities")
      for (const auto& mission : o["children"]) {
        sum += mission["override"]["#Activity"]["Cash"].get<int>();
        ++missions;
      }
  EXPECT_EQ(missions, 10);
  return sum;
}

class AutoplayTest : public ::testing::Test {
protected:
  Finished Autoplay(const std::vector<std::string>& extra = {}, const std::vector<std::string>& env = kNoAdLoads) {
    std::vector<std::string> args{"--autoplay"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runs.Run(args, env);
  }
  /// A copy of the shipped content whose plan is the front end and the first mission only.
  fs::path FrontEndAndFirstDay() {
    copy.WriteAutoplay("Playthrough.json", R"({"stages": ["FrontEnd.json", "FirstDay.json"],
              "neverPress": ["UI_SkipMission", "UI_GiveUp", "UI_DoubleReward"],
              "failWhenShown": ["HUD/FailedPanel"], "resume": "Activity"})");
    return copy.Path();
  }
  /// The same, with the first mission cut short after its brief, so every run on one data folder
  /// goes through the front end to it.
  fs::path FrontEndToTheFirstBrief() {
    const fs::path content = FrontEndAndFirstDay();
    copy.WriteAutoplay("FirstDay.json",
                       R"({"name": "FirstDay", "mission": 0, "card": "Mission_FirstDay", "playable": false, "steps": [
        {"waitFor": "HUD/BriefPanel", "timeout": 60}, {"press": "UI_GotIt"}]})");
    return content;
  }
  tq::test::GameRuns runs;
  tq::test::ContentCopy copy;
};

TEST_F(AutoplayTest, FromAFreshDataFolderItPlaysTheFrontEndAndAllTenMissionsAndIsPaidForEach) {
  // The shipped game as it stands, played as a newcomer plays it.
  const Finished run = Autoplay();
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  const auto lines = AutoplayLines(run.output);
  const std::vector<std::string> frontEnd{
      "autoplay: going on from mission 0, starting in Splash",
      "autoplay: front end: wait for UI/Menu/Play: done",
      "autoplay: front end: press \"Lang_English\": done",
      "autoplay: front end: press \"FE_Close\": done",
      "autoplay: front end: press \"FE_Play\": done",
      "autoplay: front end: press \"TestAd_Continue\": skipped, not offered within 3.0 s (no button showing "
      "\"TestAd_Continue\" can be pressed)",
      "autoplay: front end: press \"TestAd_Close\": skipped, not offered within 8.0 s (no button showing "
      "\"TestAd_Close\" can be pressed)",
      "autoplay: front end: press \"Mission_FirstDay\": done",
      "autoplay: front end: note coins from UI/Balance/Amount: done",
      "autoplay: front end: press \"FE_Select\": done",
      "autoplay: front end: press \"TestAd_Close\": skipped, not offered within 8.0 s (no button showing "
      "\"TestAd_Close\" can be pressed)",
      "autoplay: mission 0 (FirstDay): wait for HUD/BriefPanel: done",
      "autoplay: mission 0 (FirstDay): press \"UI_GotIt\": done",
  };
  const std::vector<std::string> steps = Steps(lines);
  ASSERT_GE(steps.size(), frontEnd.size() + 3) << run.output;
  EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + std::ssize(frontEnd)), frontEnd) << run.output;
  // Every mission finished, in order, and nothing failed or was skipped on the way.
  std::vector<std::string> completed;
  for (const auto& step : steps)
    if (step.ends_with("): complete")) completed.push_back(step);
  const char* names[] = {"FirstDay",  "OilChange", "SparkPlugs", "DentRepair", "LiftCrane",
                         "TestDrive", "SpeedTest", "RearTyres",  "BodyShop",   "FullService"};
  ASSERT_EQ(completed.size(), 10u) << run.output;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(completed[i], fmt::format("autoplay: mission {} ({}): complete", i, names[i]));
  for (const auto& step : steps) EXPECT_EQ(step.find(": failed"), std::string::npos) << step;

  const int coins = kFreshCoins + TheTenRewards();
  EXPECT_EQ(lines.back().rfind(fmt::format("autoplay: summary: missions completed 10, coins {}, frames ", coins), 0),
            0u)
      << lines.back();
  EXPECT_NE(lines.back().find(" s, wall time "), std::string::npos) << lines.back();
  EXPECT_EQ(runs.PrefInt("Unlock_level"), 10) << "each unlock ran before its next button moved on";
  EXPECT_EQ(runs.PrefInt("coins"), coins);
  EXPECT_GE(runs.PrefInt("Activity"), 1) << "after the last mission, next picks one of 1 to 8";
  EXPECT_LE(runs.PrefInt("Activity"), 8);
}

TEST_F(AutoplayTest, ASecondRunOnTheSameFolderSkipsTheFirstStartLanguagePanel) {
  const fs::path content = FrontEndToTheFirstBrief();
  ASSERT_EQ(Autoplay({"--content", content.string()}).exitCode, 0);
  const Finished again = Autoplay({"--content", content.string()});
  EXPECT_EQ(again.exitCode, 0) << again.output << again.errors;
  const auto lines = AutoplayLines(again.output);
  auto has = [&](const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  EXPECT_TRUE(has("autoplay: front end: press \"Lang_English\": skipped, not offered within 2.0 s")) << again.output;
  EXPECT_TRUE(has("autoplay: mission 0 (FirstDay): no playable steps yet")) << again.output;
}

TEST_F(AutoplayTest, AdsThatCoverTheButtonsAreClosedAsAPlayerWouldAndTheRunGoesOn) {
  // A returning player lingers on the skipped language panel steps, so the menu's first ads have
  // loaded when play is pressed: play's interstitial (the app-open ad cannot show over it) and
  // the choice's interstitial over the workshop's start each wait for their close.
  const fs::path content = FrontEndToTheFirstBrief();
  ASSERT_EQ(Autoplay({"--content", content.string()}).exitCode, 0);
  const Finished run = Autoplay({"--content", content.string()}, kAdsStayUp);
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  const auto steps = Steps(AutoplayLines(run.output));
  const std::vector<std::string> ads{
      "autoplay: front end: press \"TestAd_Close\": done",
      "autoplay: front end: press \"TestAd_Close\": done",
  };
  std::vector<std::string> closes;
  std::copy_if(steps.begin(), steps.end(), std::back_inserter(closes),
               [](const std::string& s) { return s.find("TestAd_Close") != std::string::npos; });
  EXPECT_EQ(closes, ads) << run.output;
  EXPECT_NE(std::find(steps.begin(), steps.end(), "autoplay: mission 0 (FirstDay): no playable steps yet"), steps.end())
      << run.output;
}

TEST_F(AutoplayTest, TheCompletePanelStepsCarryTheRunIntoTheNextMissionWithTheRewardCounted) {
  // Skip stands in for a mission's own steps (the shipped plan forbids it): what follows it is
  // how every mission stage ends.
  const tq::test::ContentCopy content;
  content.WriteAutoplay(
      "Playthrough.json",
      R"({"stages": ["FrontEnd.json", "FirstDay.json", "OilChange.json"], "failWhenShown": ["HUD/FailedPanel"]})");
  content.WriteAutoplay("FirstDay.json", R"({"name": "FirstDay", "mission": 0, "card": "Mission_FirstDay", "steps": [
      {"waitFor": "HUD/BriefPanel", "timeout": 60}, {"press": "UI_GotIt"}, {"press": "UI_SkipMission"},
      {"waitFor": "HUD/CompletePanel"}, {"note": "coins", "text": "HUD/CompletePanel/RewardText"},
      {"press": "UI_NextMission", "under": "HUD/CompletePanel"}]})");
  content.WriteAutoplay(
      "OilChange.json",
      R"({"name": "OilChange", "mission": 1, "card": "Mission_OilChange", "playable": false, "steps": [
      {"waitFor": "HUD/BriefPanel", "timeout": 60}, {"press": "UI_GotIt"}]})");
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
  const tq::test::ContentCopy content;
  content.WriteAutoplay("Playthrough.json",
                        R"({"stages": ["FrontEnd.json", "FirstDay.json"], "failWhenShown": ["HUD/FailedPanel"]})");
  content.WriteAutoplay("FirstDay.json", R"({"name": "FirstDay", "mission": 0, "card": "Mission_FirstDay", "steps": [
      {"waitFor": "HUD/BriefPanel", "timeout": 60}, {"press": "UI_GotIt"}, {"press": "UI_GiveUp"}, {"wait": 20}]})");
  const Finished run = Autoplay({"--content", content.Path().string()});
  EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
  const auto lines = AutoplayLines(run.output);
  ASSERT_GE(lines.size(), 2u) << run.output;
  EXPECT_EQ(lines[lines.size() - 2], "autoplay: mission 0 (FirstDay): wait 20 s: failed: HUD/FailedPanel is shown");
}

TEST_F(AutoplayTest, AStepTheGameNeverAllowsFailsTheRunNamingTheStepAndWhy) {
  // The shipped content with the first mission asking for a panel that never opens by itself.
  const tq::test::ContentCopy content;
  content.WriteAutoplay(
      "FirstDay.json",
      R"({"name": "FirstDay", "mission": 0, "card": "Mission_FirstDay", "steps": [{"waitFor": "HUD/CompletePanel", "timeout": 2}]})");
  const Finished run = Autoplay({"--content", content.Path().string()});
  EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
  const auto lines = AutoplayLines(run.output);
  ASSERT_GE(lines.size(), 2u) << run.output;
  EXPECT_EQ(lines[lines.size() - 2], "autoplay: mission 0 (FirstDay): wait for HUD/CompletePanel: failed after 2.0 s: "
                                     "HUD/CompletePanel is not shown");
  EXPECT_EQ(lines.back().rfind("autoplay: summary: missions completed 0, coins 500, ", 0), 0u) << lines.back();
}

TEST_F(AutoplayTest, ABrokenPlanIsRefusedBeforeTheGameStarts) {
  const tq::test::ContentCopy content;
  content.WriteAutoplay("FirstDay.json", R"({"name": "FirstDay", "steps": [{"jump": 1}]})");
  const Finished run = Autoplay({"--content", content.Path().string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("FirstDay.json: /steps/0: needs exactly one action"), std::string::npos) << run.errors;
  EXPECT_TRUE(AutoplayLines(run.output).empty());
}

TEST_F(AutoplayTest, TheCheckCommandNamesATermThePlanPressesThatNoTableHas) {
  const tq::test::ContentCopy content;
  content.WriteAutoplay(
      "FirstDay.json",
      R"({"name": "FirstDay", "mission": 0, "card": "Mission_FirstDay", "steps": [{"press": "UI_NoSuchTerm"}]})");
  const Finished run =
      tq::test::RunProgram({tq::test::GameProgram(), "--check", "--content", content.Path().string()}, runs.Scratch());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("stage 'FirstDay': press \"UI_NoSuchTerm\": the term is in no language table"),
            std::string::npos)
      << run.output;
}

TEST_F(AutoplayTest, TheCheckCommandTakesTheCardPlaceholderAndNamesAMistypedCard) {
  const tq::test::ContentCopy content;
  const auto check = [&] {
    return tq::test::RunProgram({tq::test::GameProgram(), "--check", "--content", content.Path().string()},
                                runs.Scratch());
  };
  const Finished shipped = check();
  EXPECT_EQ(shipped.exitCode, 0) << shipped.output;
  EXPECT_EQ(shipped.output.find("{card}"), std::string::npos) << shipped.output;
  content.WriteAutoplay("FirstDay.json",
                        R"({"name": "FirstDay", "mission": 0, "card": "Mission_NoSuchCard", "steps": [{"wait": 1}]})");
  const Finished mistyped = check();
  EXPECT_EQ(mistyped.exitCode, 1);
  EXPECT_NE(mistyped.output.find("stage 'FirstDay': card \"Mission_NoSuchCard\": the term is in no language table"),
            std::string::npos)
      << mistyped.output;
}

} // namespace
