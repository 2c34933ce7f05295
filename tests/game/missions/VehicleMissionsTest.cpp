// The crane, test-drive and speed-test missions played by the built program's automatic player
// from a data folder that goes on from that mission: each ends on the complete panel with its
// reward paid and the next mission unlocked, and each that can go wrong reaches the failed panel.

#include "tests/support/GameRuns.h"

#include <fstream>
#include <gtest/gtest.h>
#include <list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tq::test::Finished;

class VehicleMissionsTest : public ::testing::Test {
protected:
  // The shipped content in a folder of its own, with the playthrough cut down to one stage file
  // (the shipped one unless `stage` gives its JSON).
  const tq::test::ContentCopy& ContentWith(const std::string& stageFile, const std::string& stage = {}) {
    const tq::test::ContentCopy& copy = copies.emplace_back();
    copy.WriteAutoplay("Playthrough.json", R"({"stages": [")" + stageFile +
                                               R"("], "failWhenShown": ["HUD/FailedPanel"], "resume": "Activity"})");
    if (!stage.empty()) copy.WriteAutoplay(stageFile, stage);
    return copy;
  }
  Finished Autoplay(const tq::test::ContentCopy& content) { return runs.AutoplayGarage(content.Path()); }

  tq::test::GameRuns runs;
  std::list<tq::test::ContentCopy> copies;
};

bool Has(const std::string& output, const std::string& line) { return output.find(line) != std::string::npos; }

TEST_F(VehicleMissionsTest, EachMissionIsPlayedToTheCompletePanelPayingItsRewardAndUnlockingTheNext) {
  struct Case {
    int mission;
    const char* name;
    int reward;
  };
  const Case cases[] = {{4, "LiftCrane", 200}, {5, "TestDrive", 250}, {6, "SpeedTest", 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runs.StoreMission(c.mission);
    const Finished run = Autoplay(ContentWith(std::string(c.name) + ".json"));
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
    const std::string label = "autoplay: mission " + std::to_string(c.mission) + " (" + c.name + "): ";
    EXPECT_TRUE(Has(run.output, label + "complete\n")) << run.output << run.errors;
    EXPECT_TRUE(Has(run.output, label + "press \"UI_NextMission\" under HUD/CompletePanel: done")) << run.output;
    EXPECT_TRUE(Has(run.output, "coins " + std::to_string(c.reward))) << run.output;
    EXPECT_EQ(runs.PrefInt("coins"), c.reward);
    EXPECT_EQ(runs.PrefInt("Unlock_level"), c.mission + 1) << "the unlock ran before next";
    EXPECT_EQ(runs.PrefInt("Activity"), c.mission + 1);
    std::filesystem::remove_all(runs.Data() / "prefs.json");
  }
}

// Seconds a step took, from its "...: done in 12.3 s" line.
double StepSeconds(const std::string& output, const std::string& step) {
  const auto at = output.find(step + ": done in ");
  if (at == std::string::npos) return -1.0;
  return std::stod(output.substr(at + step.size() + 10));
}

TEST_F(VehicleMissionsTest, EachOfTheFiveGearChangesWaitsForItsOwnFullHoldGauge) {
  runs.StoreMission(6);
  const Finished run = Autoplay(ContentWith("SpeedTest.json"));
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  const double seconds =
      StepSeconds(run.output, "keep JobPanels/SpeedPanel/Needle between 0.45 and 0.55 by "
                              "JobPanels/SpeedPanel/Accelerator, pressing "
                              "JobPanels/SpeedPanel/GearButton until JobPanels/SpeedPanel is hidden");
  // 1 / 0.3 s inside the window for each gear: a gear button left up after its press would let
  // the five go by in a moment once the first gauge filled.
  EXPECT_GT(seconds, 5 * (1.0 / 0.3) - 0.5) << run.output;
  EXPECT_LT(seconds, 40.0) << run.output;
}

// The steps up to the job itself, as the shipped stages take them.
std::string Opening(const std::string& spot) {
  return R"({"waitFor": "HUD/BriefPanel", "timeout": 60}, {"press": "UI_GotIt"},
      {"press": "UI_GiveUp", "optional": true, "timeout": 1},
      {"walk": "Player", "to": ")" +
         spot + R"(", "within": 0.4, "stick": "HUD/Controls/Joystick"}, {"press": "UI_Action"})";
}

TEST_F(VehicleMissionsTest, DrivingOffTheYardFailsTheTestDrive) {
  runs.StoreMission(5);
  const std::string stage = R"({"name": "TestDrive", "mission": 5, "card": "Mission_TestDrive", "steps": [)" +
                            Opening("Activities/TestDrive/Steps/Door") + R"(,
      {"drive": "CustomerCar", "through": ["Activities/TestDrive/Steps/Route/R0",
                                           "Activities/TestDrive/Steps/OffYard/Left"], "timeout": 90}]})";
  const Finished run = Autoplay(ContentWith("TestDrive.json", stage));
  EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
  EXPECT_TRUE(Has(run.output, "autoplay: mission 5 (TestDrive): press \"UI_GiveUp\": skipped, not offered"))
      << "a mission with a real failure offers no give-up\n"
      << run.output;
  EXPECT_TRUE(Has(run.output, "autoplay: mission 5 (TestDrive): drive CustomerCar through ")) << run.output;
  EXPECT_TRUE(Has(run.output, "(within 2 m): failed: HUD/FailedPanel is shown\n")) << run.output;
  EXPECT_EQ(runs.PrefInt("coins"), 0);
  EXPECT_EQ(runs.PrefInt("Unlock_level"), 5);
}

TEST_F(VehicleMissionsTest, TheSpeedTestFailsWhenItsTimeRunsOut) {
  runs.StoreMission(6);
  const std::string stage = R"({"name": "SpeedTest", "mission": 6, "card": "Mission_SpeedTest", "steps": [)" +
                            Opening("Activities/SpeedTest/Steps/Spot") + R"(,
      {"waitFor": "JobPanels/SpeedPanel/Timer", "comment": "the countdown shows"},
      {"wait": 59, "comment": "still running just before the limit"},
      {"waitFor": "JobPanels/SpeedPanel"},
      {"wait": 5}]})";
  const Finished run = Autoplay(ContentWith("SpeedTest.json", stage));
  EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
  EXPECT_TRUE(Has(run.output, "autoplay: mission 6 (SpeedTest): press \"UI_GiveUp\": skipped, not offered"))
      << run.output;
  EXPECT_TRUE(Has(run.output, "autoplay: mission 6 (SpeedTest): wait for JobPanels/SpeedPanel: done")) << run.output;
  EXPECT_TRUE(Has(run.output, "autoplay: mission 6 (SpeedTest): wait 5 s: failed: HUD/FailedPanel is shown\n"))
      << run.output;
  EXPECT_EQ(runs.PrefInt("coins"), 0);
  EXPECT_EQ(runs.PrefInt("Unlock_level"), 6);
}

} // namespace
