/*
 * Checks the level's HUD: its fading controls, mission panels, pause, and the loading of the next
 * scene. StartLevel builds a hub and a HUD and steps once, so that the hub's broadcast has run the
 * HUD's Init and the first fade tick is done. Tests then press the HUD's methods directly and look
 * at the widgets, the stored coins and mission index, the time scale and the log. Those that
 * really switch scenes must call UseBuild first, since a scene outside the build is refused.
 */
#include "game/core/UIManager.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "tests/game/LevelFixture.h"

#include <gtest/gtest.h>
#include <set>

namespace game_test {
namespace {

class UIManagerTest : public LevelFixture {
protected:
  void StartLevel() {
    AddHub();
    AddHud();
    RunLevel();
    Step(); // start steps: the HUD's Init from the broadcast
  }
  int Activity() const { return tq::PlayerPrefs::GetInt("Activity"); }
  // The HUD belongs to the level's scene, so its disappearance shows that the scene has been
  // switched.
  bool HudAlive() { return world.Find("HUD") != nullptr; }
};

TEST_F(UIManagerTest, InitHidesTheControlsAndTheActionButtonAndTheControlsFadeInWithinASecond) {
  StartLevel();
  EXPECT_FALSE(hud.action->GetGameObject().ActiveSelf());
  EXPECT_NEAR(hud.controls->alpha, 0.02f, 1e-5f); // one tick after Init
  // Each frame adds 0.02. With the one tick already done, 24 more make 25 and alpha 0.5, the next
  // 24 make 49 and about 0.98, and the 50th reaches 1.
  Step(24);
  EXPECT_NEAR(hud.controls->alpha, 0.5f, 1e-4f);
  Step(24);
  EXPECT_LT(hud.controls->alpha, 1.0f);
  Step(1);
  EXPECT_NEAR(hud.controls->alpha, 1.0f, 1e-5f) << "a second of frames";
  Step(10);
  EXPECT_EQ(hud.controls->alpha, 1.0f) << "never overshoots";
}

TEST_F(UIManagerTest, TheFadeOnlyChangesTheAlpha) {
  AddHub();
  AddHud();
  hud.controls->interactable = false;
  hud.controls->blocksRaycasts = false;
  RunLevel();
  Step(10);
  EXPECT_FALSE(hud.controls->interactable);
  EXPECT_FALSE(hud.controls->blocksRaycasts);
}

TEST_F(UIManagerTest, FocusFadesTheControlsOutAndBackIn) {
  StartLevel();
  // Sixty frames are more than the fifty a full fade needs, so the controls start from alpha 1.
  Step(60);
  hud.ui->Focus(true);
  EXPECT_TRUE(hud.ui->IsFocus());
  Step(25);
  EXPECT_NEAR(hud.controls->alpha, 0.5f, 1e-4f);
  // 25 of these 30 frames finish the fade; the other five show that alpha stops at 0.
  Step(30);
  EXPECT_EQ(hud.controls->alpha, 0.0f);
  hud.ui->Focus(false);
  Step(10);
  EXPECT_NEAR(hud.controls->alpha, 0.2f, 1e-4f);
}

TEST_F(UIManagerTest, FocusOnAndOffWithinOneFrameKeepsTheControlsFadingIn) {
  StartLevel();
  const float before = hud.controls->alpha;
  // With no frame between the two calls, the fade out never gets a tick, and the next frame goes
  // on upwards.
  hud.ui->Focus(true);
  hud.ui->Focus(false);
  Step();
  EXPECT_FALSE(hud.ui->IsFocus());
  EXPECT_GT(hud.controls->alpha, before);
}

TEST_F(UIManagerTest, MissionBriefShowsTheTranslationOfItsTerm) {
  StartLevel();
  hud.ui->MissionBrief("Brief_1");
  EXPECT_TRUE(hud.brief->ActiveSelf());
  EXPECT_EQ(hud.briefText->GetText(), "Top up the oil");
  // A term without a translation is shown as it is, so a missing entry can be seen on the panel.
  hud.ui->MissionBrief("Brief_Unknown");
  EXPECT_EQ(hud.briefText->GetText(), "Brief_Unknown");
}

TEST_F(UIManagerTest, MissionBriefInArabicIsShownInVisualOrderWithJoinedLetters) {
  // "kitab 2" (book 2): the word reads from the right with joined forms, the digit stays as it is.
  tq::Localization::AddLanguage({"ar", "Arabic", true, {{"Brief_1", "كتاب 2"}}});
  ASSERT_TRUE(tq::Localization::SetCurrentLanguage("Arabic"));
  StartLevel();
  hud.ui->MissionBrief("Brief_1");
  // Read from the left this is the digit, then beh, alef, teh and kaf. Kaf opens the word and
  // takes its initial form, teh its medial and alef its final form. Alef does not join to the
  // letter after it, so beh stands in its isolated form.
  EXPECT_EQ(hud.briefText->GetText(), "2 \uFE8F\uFE8E\uFE98\uFEDB");
}

TEST_F(UIManagerTest, MissionCompletePaysAndShowsTheWholeBalance) {
  StartLevel();
  hud.ui->MissionComplete(150);
  EXPECT_TRUE(hud.complete->ActiveSelf());
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 150);
  EXPECT_EQ(hud.reward->GetText(), "150 $");
  EXPECT_TRUE(hud.ui->IsFocus());

  // A balance of 1150 tells the two possible labels apart: the panel must show 1150 + 150 = 1300,
  // not the reward of 150.
  tq::PlayerPrefs::SetInt("coins", 1150);
  hud.ui->MissionComplete(150);
  EXPECT_EQ(hud.reward->GetText(), "1300 $");
}

TEST_F(UIManagerTest, MissionFailedShowsItsPanelAndTurnsFocusOn) {
  StartLevel();
  hud.ui->MissionFailed();
  EXPECT_TRUE(hud.failed->ActiveSelf());
  EXPECT_FALSE(hud.complete->ActiveSelf());
  EXPECT_TRUE(hud.ui->IsFocus());
  // A failed mission pays nothing, so the absent balance still reads as 0.
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 0);
}

TEST_F(UIManagerTest, PauseCreepsAndResumeRestoresTheTimeScale) {
  StartLevel();
  hud.ui->PauseBtn();
  EXPECT_FLOAT_EQ(tq::Time::TimeScale(), UIManager::kPauseTimeScale);
  EXPECT_TRUE(log.Contains("AddsCalling.Show_Ads"));
  const float alpha = hud.controls->alpha;
  Step(10);
  // The paused scale is small but not zero, so the fade keeps moving: ten frames of 0.02 s, each
  // multiplied by that scale.
  EXPECT_NEAR(hud.controls->alpha, alpha + 10 * 0.02f * UIManager::kPauseTimeScale, 1e-6f);
  hud.ui->ResumeBtn();
  EXPECT_FLOAT_EQ(tq::Time::TimeScale(), 1.0f);
}

TEST_F(UIManagerTest, OtherCntHidesEveryControl) {
  AddHub();
  AddHud();
  tq::GameObject& a = NewSceneObject<tq::CanvasGroup>("StickA").GetGameObject();
  tq::GameObject& b = NewSceneObject<tq::CanvasGroup>("StickB").GetGameObject();
  hud.ui->Controls = {&a, &b};
  RunLevel();
  hud.ui->OtherCnt();
  EXPECT_FALSE(a.ActiveSelf());
  EXPECT_FALSE(b.ActiveSelf());
}

TEST_F(UIManagerTest, NextAdvancesTheMissionIndex) {
  StartLevel(); // no build: the level load is refused, the index still moves on
  struct Case {
    int stored;
    int expected;
  };
  for (const Case c : {Case{0, 1}, Case{4, 5}, Case{8, 9}}) {
    tq::PlayerPrefs::SetInt("Activity", c.stored);
    // The level is left at the paused scale on purpose, so the check below shows that Next sets it
    // back to 1.
    tq::Time::SetTimeScale(UIManager::kPauseTimeScale);
    hud.ui->Next();
    EXPECT_EQ(Activity(), c.expected) << "from " << c.stored;
    EXPECT_FLOAT_EQ(tq::Time::TimeScale(), 1.0f);
  }
}

TEST_F(UIManagerTest, NextFromTheLastMissionPicksOneToEightAtRandom) {
  StartLevel();
  std::set<int> seen;
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    tq::Random::Seed(seed);
    // Each round starts again from 9, the last mission, because Next stores its pick in the same
    // preference.
    tq::PlayerPrefs::SetInt("Activity", 9);
    hud.ui->Next();
    ASSERT_GE(Activity(), 1);
    ASSERT_LE(Activity(), 8);
    seen.insert(Activity());
  }
  // Every pick lies between 1 and 8, so eight different values mean that each mission came up. The
  // fixed seeds make the outcome the same in each run.
  EXPECT_EQ(seen.size(), 8u);
}

TEST_F(UIManagerTest, NextReloadsTheLevelDirectlyAndASecondPressIsIgnored) {
  UseBuild({"Garage", "Menu"});
  StartLevel();
  tq::PlayerPrefs::SetInt("Activity", 4);
  hud.ui->Next();
  // The index goes from 4 to 5 and not to 6, because a load is already under way when the second
  // press comes.
  hud.ui->Next();
  EXPECT_EQ(Activity(), 5);
  EXPECT_FALSE(hud.loading->ActiveSelf()) << "Next shows no loading screen";
  // The switch takes several frames, and the bound of ten keeps a load that never finishes from
  // hanging the test.
  for (int i = 0; i < 10 && HudAlive(); ++i) Step();
  EXPECT_FALSE(HudAlive());
  EXPECT_NE(world.Find("GarageMarker"), nullptr);
}

TEST_F(UIManagerTest, HomeWithoutAMenuSceneLogsItAndStays) {
  UseBuild({"Garage"});
  StartLevel();
  hud.ui->Home();
  EXPECT_TRUE(log.Contains(tq::LogLevel::Error, "'Menu'"));
  Step(10);
  EXPECT_TRUE(HudAlive());
}

TEST_F(UIManagerTest, PauseThenHomeKeepsThePausedScaleIntoTheMenu) {
  UseBuild({"Garage", "Menu"});
  StartLevel();
  hud.ui->PauseBtn();
  hud.ui->Home();
  for (int i = 0; i < 10 && HudAlive(); ++i) Step();
  ASSERT_NE(world.Find("MenuMarker"), nullptr);
  // Home does not restore the scale, unlike Next and Restart, so the menu starts with whatever
  // scale the level had.
  EXPECT_FLOAT_EQ(tq::Time::TimeScale(), UIManager::kPauseTimeScale);
}

TEST_F(UIManagerTest, LoadingScreenShowsTheProgressUntilTheSceneSwitches) {
  UseBuild({"Garage"});
  StartLevel();
  tq::Time::SetTimeScale(UIManager::kPauseTimeScale);
  hud.ui->Restart();
  EXPECT_FLOAT_EQ(tq::Time::TimeScale(), 1.0f);
  EXPECT_TRUE(hud.loading->ActiveSelf());
  // These references turn false once the widgets are destroyed. The loop relies on that, since the
  // HUD goes away during the very Step that switches the scene.
  tq::Ref<tq::Text> label(hud.loadingText);
  tq::Ref<tq::Slider> slider(hud.slider);
  std::vector<std::string> labels{label->GetText()};
  std::vector<float> values{slider->Value()};
  for (int i = 0; i < 10 && HudAlive(); ++i) {
    Step();
    // Only a changed label is recorded, so frames without progress add nothing and the two lists
    // stay in step with each other.
    if (label && labels.back() != label->GetText()) {
      labels.push_back(label->GetText());
      values.push_back(slider->Value());
    }
  }
  EXPECT_FALSE(HudAlive());
  EXPECT_EQ(labels, (std::vector<std::string>{"0%", "33%", "67%", "100%"}));
  ASSERT_EQ(values.size(), 4u);
  EXPECT_FLOAT_EQ(values.back(), 1.0f);
  EXPECT_NEAR(values[1], 1.0f / 3.0f, 1e-5f);
}

TEST_F(UIManagerTest, LoadingPercentagesFromTheEngineProgress) {
  struct Case {
    float progress;
    const char* label;
  };
  // The engine's progress counts as complete at 0.9, so the fraction is progress / 0.9 held
  // between 0 and 1: 0.405 / 0.9 gives 45%, while 1.0 stays at 100% and -0.1 at 0%.
  const Case cases[] = {{0.0f, "0%"}, {0.405f, "45%"}, {0.45f, "50%"}, {0.9f, "100%"}, {1.0f, "100%"}, {-0.1f, "0%"}};
  for (const Case& c : cases) EXPECT_EQ(UIManager::LoadingPercent(c.progress), c.label) << c.progress;
  EXPECT_FLOAT_EQ(UIManager::LoadingFraction(0.45f), 0.5f);
  EXPECT_FLOAT_EQ(UIManager::LoadingFraction(0.95f), 1.0f);
}

TEST_F(UIManagerTest, LoadingASceneOutsideTheBuildHidesTheLoadingScreenAgain) {
  UseBuild({"Garage"});
  StartLevel();
  hud.ui->LoadScene("Workshop2");
  EXPECT_FALSE(hud.loading->ActiveSelf());
  EXPECT_TRUE(log.Contains(tq::LogLevel::Error, "'Workshop2'"));
  EXPECT_TRUE(log.Contains(tq::LogLevel::Warning, "the level goes on"));
  Step(5);
  EXPECT_TRUE(HudAlive());
}

TEST_F(UIManagerTest, MissingWidgetsAreReportedNotDereferenced) {
  AddHub();
  UIManager& bare = NewSceneObject<UIManager>("BareHud");
  RunLevel();
  Step(2);
  bare.MissionBrief("Brief_0");
  bare.MissionComplete(10);
  bare.MissionFailed();
  bare.Restart();
  EXPECT_TRUE(log.Contains(tq::LogLevel::Error, "MissionBriefPanel is not set"));
  EXPECT_TRUE(log.Contains(tq::LogLevel::Error, "ControlsGroup is not set"));
  // The coins are paid although the panel that would show them is missing.
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 10);
}

} // namespace
} // namespace game_test
