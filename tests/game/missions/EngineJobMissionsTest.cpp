// The engine-bay missions (oil change, spark plugs, the full service) in the shipped Garage: the
// built program's automatic player finishes each one on its own from a data folder that stands at
// it, and, played in process, a part only answers a tap once its step has been reached.

#include "engine/physics/BoxCollider.h"
#include "engine/render/OutlineEffect.h"
#include "game/missions/ButtonEventsAssign.h"
#include "game/tasks/ChangeOil.h"
#include "game/tasks/ChangeSparkPlug.h"
#include "tests/game/ShippedSceneFixtures.h"
#include "tests/support/GameRuns.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace game_test {
namespace {

constexpr int kStartCoins = 700;

struct MissionCase {
  int index;
  const char* name;
  int cash;
};

class EngineMissionRun : public ::testing::TestWithParam<MissionCase> {};

TEST_P(EngineMissionRun, TheAutomaticPlayerFinishesItAndIsPaidAndTheNextMissionOpens) {
  const MissionCase mission = GetParam();
  const tq::test::ContentCopy content;
  content.CutPlanTo({std::string(mission.name) + ".json"});
  const tq::test::GameRuns runs;
  runs.StoreMission(mission.index, kStartCoins);

  const tq::test::Finished run = runs.AutoplayGarage(content.Path());
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  const std::string stage = fmt::format("autoplay: mission {} ({})", mission.index, mission.name);
  EXPECT_NE(run.output.find(stage + ": complete\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(": failed"), std::string::npos) << run.output;
  const int coins = kStartCoins + mission.cash;
  EXPECT_NE(run.output.find(fmt::format("autoplay: summary: missions completed 1, coins {}, ", coins)),
            std::string::npos)
      << run.output;
  EXPECT_EQ(runs.PrefInt("coins"), coins);
  EXPECT_EQ(runs.PrefInt("Unlock_level"), mission.index + 1);
  const int next = runs.PrefInt("Activity");
  if (mission.index < 9) {
    EXPECT_EQ(next, mission.index + 1);
  } else { // after the last mission play goes on with an earlier one, never the first
    EXPECT_GE(next, 1);
    EXPECT_LT(next, 9);
  }
}

INSTANTIATE_TEST_SUITE_P(Missions, EngineMissionRun,
                         ::testing::Values(MissionCase{1, "OilChange", 150}, MissionCase{2, "SparkPlugs", 150},
                                           MissionCase{9, "FullService", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Garage at one mission, played in process frame by frame with the real input.
class EngineMissionSteps : public ShippedGameFixture {
protected:
  void Start(int mission) {
    tq::test::StoreMission(folder.Path(), mission, kStartCoins);
    ShippedGameFixture::Start("Garage", 3);
    ASSERT_FALSE(HasFatalFailure());
    Seconds(1.5f); // the mission's steps wake up
  }
  /// What a player does at the marker: the action button it offers, pressed.
  void PressMarkerButton(const std::string& steps) {
    tq::GameObject* marker = Find(steps + "/Bonnet");
    ASSERT_NE(marker, nullptr);
    marker->GetComponent<ButtonEventsAssign>()->AssignEvents();
    ASSERT_NE(Find("HUD/Controls/ActionButton"), nullptr);
    ClickOnScreen("HUD/Controls/ActionButton");
  }
};

TEST_F(EngineMissionSteps, OilChangeTheCapAndBottleWaitForTheirStepsThenTheOilGoesIn) {
  Start(1);
  EXPECT_EQ(HintTerm(), "Hint_OpenBonnet");
  ChangeOil* oil = Find("WorkshopJobs/OilJob")->GetComponent<ChangeOil>();
  // Through the closed bonnet, and with the cap still on, neither part takes a tap.
  TapOn("CustomerCar/Body/EngineBay/Cap");
  TapOn("WorkshopJobs/Bottle/Jug");
  Seconds(3.5f);
  EXPECT_FALSE(oil->CapRemovedBool);
  EXPECT_FALSE(oil->OildChangedBool);
  EXPECT_EQ(HintTerm(), "Hint_OpenBonnet");

  PressMarkerButton("Activities/OilChange/Steps");
  Seconds(2.5f);
  EXPECT_EQ(HintTerm(), "Hint_OilCap");
  TapOn("WorkshopJobs/Bottle/Jug"); // still too early: the cap is on
  Seconds(0.5f);
  EXPECT_FALSE(oil->OildChangedBool);
  TapOn("CustomerCar/Body/EngineBay/Cap");
  Seconds(1.5f);
  EXPECT_TRUE(oil->CapRemovedBool);
  EXPECT_EQ(HintTerm(), "Hint_OilPour");
  TapOn("WorkshopJobs/Bottle/Jug");
  Seconds(3.5f);
  EXPECT_TRUE(oil->OildChangedBool);
  EXPECT_EQ(HintTerm(), "Hint_OilCapBack");
  // The pour fires the cap-off event again: the pouring step it once woke is not set up anew, so
  // the bottle stays dark and cannot be poured twice, and the last step waits for the cap.
  tq::GameObject* bottle = Find("WorkshopJobs/Bottle");
  EXPECT_FALSE(bottle->GetComponent<tq::OutlineEffect>()->Enabled());
  EXPECT_FALSE(bottle->GetComponent<tq::BoxCollider>()->Enabled());
  EXPECT_EQ(Find("Activities/OilChange/Steps/Close"), nullptr);
}

TEST_F(EngineMissionSteps, SparkPlugsTheSecondPlugWaitsForTheFirstAndBothComeOutInTurn) {
  Start(2);
  ChangeSparkPlug* plugs = Find("WorkshopJobs/PlugJob")->GetComponent<ChangeSparkPlug>();
  TapOn("CustomerCar/Body/EngineBay/Spark1");
  Seconds(2.0f);
  EXPECT_EQ(plugs->count, 0) << "a plug under the closed bonnet took a tap";

  PressMarkerButton("Activities/SparkPlugs/Steps");
  Seconds(2.5f);
  EXPECT_EQ(HintTerm(), "Hint_PlugOne");
  TapOn("CustomerCar/Body/EngineBay/Spark1");
  Seconds(1.5f);
  EXPECT_EQ(plugs->count, 0) << "the second plug came out before the first";
  TapOn("CustomerCar/Body/EngineBay/Spark");
  Seconds(1.5f);
  EXPECT_EQ(HintTerm(), "Hint_PlugTwo");
  TapOn("CustomerCar/Body/EngineBay/Spark1");
  Seconds(1.5f);
  EXPECT_EQ(plugs->count, 0); // both out: BothRemoved has fired and reset the count
  EXPECT_EQ(HintTerm(), "Hint_PlugsFit");
  EXPECT_NE(Find("Activities/SparkPlugs/Steps/Fit"), nullptr);
}

} // namespace
} // namespace game_test
