/*
 * Plays the speed test with sliders: a needle rises while Acclerate is on and falls while it is
 * off, and a gauge fills as long as the needle stays between 0.4 and 0.6. Once the gauge reaches 1
 * the gear button is offered, and the fifth press completes the job. Every test begins with Build,
 * which wires the sliders, gear, smoke and HUD before the level runs. The last two tests exercise
 * the roller and the slider filler on their own.
 */
#include "game/tasks/SpeedTesting.h"

#include "engine/core/Time.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/UIManager.h"
#include "game/tasks/MantianSpeed.h"
#include "game/tasks/WheelAccelration.h"
#include "tests/game/tasks/TaskFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

class SpeedTestingTest : public TaskFixture {
protected:
  // Called by the tests instead of being SetUp, so a test can choose the gauge's maximum. AddHud
  // must come before the lines that fill in hud.ui.
  void Build(float gaugeMax = 1.0f) {
    AddHub();
    AddHud();
    test = &NewSceneObject<SpeedTesting>("SpeedTest");
    tq::Scene& scene = *test->GetGameObject().GetScene();
    needle = &scene.CreateObject("Needle").AddComponent<tq::Slider>();
    gauge = &scene.CreateObject("Hold").AddComponent<tq::Slider>();
    gauge->maxValue = gaugeMax;
    gear = &scene.CreateObject("GearButton");
    gear->SetActive(false);
    text = &scene.CreateObject("GearText").AddComponent<tq::Text>();
    smoke = &scene.CreateObject("Smoke").AddComponent<tq::ParticleSystem>();
    roller = &scene.CreateObject("Roller").AddComponent<WheelAccelration>();
    guide = &scene.CreateObject("SpeedGuide");
    panel = &scene.CreateObject("SpeedTestPanel");
    hud.ui->SpeedGuide = guide;
    hud.ui->SpeedTestPanel = panel;
    test->SpeedTestSlider = needle;
    test->MaintaneSpeedSlider = gauge;
    test->GearChange = gear;
    test->GearText = text;
    test->SmokeParticals = smoke;
    Record(test->OnComplete, "complete");
    RunLevel();
    Step();
  }
  SpeedTesting* test = nullptr;
  tq::Slider* needle = nullptr;
  tq::Slider* gauge = nullptr;
  tq::GameObject* gear = nullptr;
  tq::Text* text = nullptr;
  tq::ParticleSystem* smoke = nullptr;
  WheelAccelration* roller = nullptr;
  tq::GameObject* guide = nullptr;
  tq::GameObject* panel = nullptr;
};

TEST_F(SpeedTestingTest, HoldingIntoTheWindowFillsTheGaugeAndOffersTheGear) {
  Build();
  test->Acclerate(true);
  StepSeconds(1.1f); // into the window at 0.4
  EXPECT_TRUE(gauge->GetGameObject().ActiveSelf());
  EXPECT_TRUE(roller->SpeedIncrement);
  test->Acclerate(false); // let it hover: hold briefly, release briefly
  // Keeps the needle near 0.5 by holding below it and releasing above it; the limit of 400 frames
  // ends the loop if the gauge does not fill.
  for (int i = 0; i < 400 && !test->IsMantainSpeed; ++i) {
    test->Acclerate(needle->Value() < 0.5f);
    Step();
  }
  EXPECT_TRUE(test->IsMantainSpeed);
  EXPECT_EQ(gauge->Value(), 1.0f);
  EXPECT_TRUE(gear->ActiveSelf());
  EXPECT_FALSE(gauge->GetGameObject().ActiveSelf());
}

TEST_F(SpeedTestingTest, LeavingTheWindowEmptiesTheGauge) {
  Build();
  needle->SetValue(0.6f);
  gauge->SetValue(0.5f);
  // No Step follows, yet the gauge has grown: the call itself runs the window test.
  test->Acclerate(false); // 0.6 minus a frame: still inside
  EXPECT_GT(gauge->Value(), 0.5f);
  needle->SetValue(0.6f);
  test->IsIncreasing = true;
  Step(); // 0.6 plus a frame's rise: outside
  EXPECT_EQ(gauge->Value(), 0.0f);
  EXPECT_FALSE(gauge->GetGameObject().ActiveSelf());
}

TEST_F(SpeedTestingTest, ANeedleExactlyAtTheWindowsTopCountsAsInside) {
  Build();
  needle->SetValue(0.6f);
  gauge->SetValue(0.2f);
  test->IsIncreasing = false;
  // The needle moves before the window test; a frame of no game time keeps it at 0.6.
  tq::Time::SetTimeScale(0.0f);
  Step();
  EXPECT_FLOAT_EQ(needle->Value(), 0.6f);
  EXPECT_TRUE(gauge->GetGameObject().ActiveSelf());
  // Not filled, as no time passed, and not emptied to 0, as it would be outside the window.
  EXPECT_FLOAT_EQ(gauge->Value(), 0.2f);
}

TEST_F(SpeedTestingTest, AGaugeThatCannotReachOneNeverOffersTheGear) {
  // The gauge stops at 0.9, short of the 1 that offers the gear, however long the needle hovers.
  Build(0.9f);
  for (int i = 0; i < 600; ++i) {
    test->Acclerate(needle->Value() < 0.5f);
    Step();
  }
  EXPECT_FALSE(test->IsMantainSpeed);
  EXPECT_FALSE(gear->ActiveSelf());
}

TEST_F(SpeedTestingTest, FallingBelowDrivingSpeedHidesTheGearAndSmokes) {
  Build();
  gear->SetActive(true);
  test->GearChangeBtn();
  needle->SetValue(0.25f);
  test->Acclerate(false);
  StepSeconds(0.3f);
  EXPECT_FALSE(gear->ActiveSelf());
  EXPECT_TRUE(smoke->IsPlaying());
  EXPECT_FALSE(roller->SpeedIncrement) << "the roller spins down (and, at rest, clears both flags)";
  EXPECT_EQ(test->GearCount(), 1) << "the count reached stays";
}

TEST_F(SpeedTestingTest, TheFifthGearCompletesAndTheSixthFiresNothing) {
  Build();
  for (int i = 1; i <= 6; ++i) {
    test->GearChangeBtn();
    EXPECT_EQ(text->GetText(), std::to_string(i) + " x");
    // The total is still 1 after press 6, so completion hangs on reaching exactly five, not on
    // five or more.
    EXPECT_EQ(Fired("complete"), i >= 5 ? 1 : 0) << "after press " << i;
  }
}

TEST_F(SpeedTestingTest, TheGuideShowsUntilSpeedHasBeenWritten) {
  Build();
  test->GuideCheck();
  EXPECT_TRUE(guide->ActiveSelf());
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(LogCount("0"), 1) << "the key's value is logged";
  // The unwritten key read as 0, which showed the guide; the 1 written here switches to the panel.
  tq::PlayerPrefs::SetInt("speed", 1);
  test->GuideCheck();
  EXPECT_FALSE(guide->ActiveSelf());
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(LogCount("1"), 1);
}

TEST_F(SpeedTestingTest, TheRollerSpinsUpAndStopsAtZero) {
  Build();
  test->SetEnabled(false); // the roller on its own
  roller->speed = 100.0f;
  roller->SpeedIncrement = true;
  StepSeconds(1.0f);
  EXPECT_NEAR(roller->incrementedspeed, 100.0f, 2.0f);
  roller->SpeedIncrement = false;
  roller->SpeedDecrement = true;
  // At 100 units a second the roller needs about 1 s to come down; one frame is 100 * 0.02 = 2
  // units, hence the bound of -3.
  StepSeconds(1.2f);
  EXPECT_FALSE(roller->SpeedDecrement) << "stopped";
  EXPECT_LE(roller->incrementedspeed, 0.0f);
  EXPECT_GT(roller->incrementedspeed, -3.0f) << "only one frame's worth below zero";
}

TEST_F(SpeedTestingTest, MantianSpeedJumpsWhenShownAndEmptiesWhenHidden) {
  Build();
  tq::GameObject& o = ActiveScene().CreateObject("Filler");
  // Inactive before the components are added, so the filler is first shown by the later SetActive
  // call.
  o.SetActive(false);
  auto& s = o.AddComponent<tq::Slider>();
  s.maxValue = 100.0f;
  o.AddComponent<MantianSpeed>();
  Step(1, 0.02f);
  o.SetActive(true);
  // No frame runs after the activation, so the jump comes from being shown and not from a later
  // update.
  EXPECT_NEAR(s.Value(), 6.0f, 0.01f);
  o.SetActive(false);
  EXPECT_EQ(s.Value(), 0.0f);
}

} // namespace
} // namespace game_test
