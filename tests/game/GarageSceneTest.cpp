// The shipped level scene: its wiring, and a mission played through its own buttons.

#include "engine/core/Time.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"
#include "game/core/UIManager.h"
#include "game/frontend/DataManager.h"
#include "game/missions/Activity.h"
#include "game/missions/ActivityManager.h"
#include "game/missions/ButtonEventsAssign.h"
#include "tests/game/ShippedSceneFixtures.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// Apart from the build-order check, each test loads the Garage and steps at least once before it
// clicks anything, because the missions are collected during a step and not by the load. Waiting
// for HUD/MissionBar/GiveUp to show is how a test knows that a mission has begun.
class GarageSceneTest : public ShippedSceneFixture {
protected:
  void LoadGarage() { Open("Garage"); }
  // Names come out in entry order, and an entry without an operation still yields "?", so
  // comparing with an expected list checks the number of entries as well as their names.
  static std::vector<std::string> Operations(const tq::EventList& list) {
    std::vector<std::string> ops;
    for (const auto& e : list.Entries()) ops.push_back(e.operation ? e.operation->name : "?");
    return ops;
  }
};

TEST_F(GarageSceneTest, TheFrontEndComesFirstAndTheLevelAfterIt) {
  // The position in this array is the expected build index, from Splash at 0 to Garage at 4.
  const char* order[] = {"Splash", "Menu", "LevelSelection", "PlayerSelection", "Garage"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scenes->Build().IndexOf(order[i]), i) << order[i];
}

TEST_F(GarageSceneTest, TenMissionsEachWithATranslatedBriefARewardAndAGiveUpThatFailsOnlyItself) {
  LoadGarage();
  Step(); // the init broadcast collects the missions
  ActivityManager* manager = ActivityManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->Activity.size(), 10u);
  // The comparison is with a list of exactly one name, so a second operation wired to the same
  // button would fail it too.
  const auto& skip = Object("HUD/MissionBar/Skip").GetComponent<tq::Button>()->onClick;
  EXPECT_EQ(Operations(skip), std::vector<std::string>{"CurrentActivityComplete"}) << "one skip serves every mission";
  tq::Button* giveUp = Object("HUD/MissionBar/GiveUp").GetComponent<tq::Button>();
  for (const auto& mission : manager->Activity) {
    ASSERT_TRUE(mission);
    const std::string& name = mission->Name();
    const Activity* a = mission->GetComponent<Activity>();
    ASSERT_NE(a, nullptr) << name;
    // TryTranslate gives an optional, so a brief whose key no language knows shows up here as an
    // empty result.
    EXPECT_TRUE(tq::Localization::TryTranslate(a->LevelDiscription).has_value()) << a->LevelDiscription;
    EXPECT_GT(a->Cash, 0) << name;
    EXPECT_TRUE(a->PlayerInitPosition) << name;
    EXPECT_FALSE(a->OnInit.Entries().empty()) << name;

    // A mission's give-up relay fails that mission and no other, through the one HUD button.
    const auto* relay = mission->GetComponent<ButtonEventsAssign>();
    ASSERT_NE(relay, nullptr) << name;
    EXPECT_EQ(relay->Button.Get(), giveUp) << name;
    ASSERT_EQ(Operations(relay->OnButtonClick), std::vector<std::string>{"ActivityFailed"}) << name;
    // Every relay carries the same operation name, so only the target proves that it fails its own
    // mission. The assert above guarantees that entry 0 exists.
    EXPECT_EQ(relay->OnButtonClick.Entries()[0].target.Get(), a) << name;
  }
}

TEST_F(GarageSceneTest, ALevelStartShowsTheBriefAndRevealsTheScene) {
  LoadGarage();
  Step();
  EXPECT_EQ(LogCount("FirstDay Activity Start"), 1); // once: both analytics senders took it
  EXPECT_TRUE(Shown("HUD/BriefPanel"));
  EXPECT_EQ(Object("HUD/BriefPanel/BriefText").GetComponent<tq::Text>()->GetText(),
            tq::Localization::Translate("Brief_FirstDay"));
  EXPECT_TRUE(Shown("HUD/Fader"));
  ASSERT_TRUE(StepUntil([&] { return Shown("HUD/MissionBar/GiveUp"); })) << "the mission has begun";
  // The fade counts as over once the fader stops blocking raycasts. Only after that is alpha
  // compared with exactly zero, which a value from the middle of the fade would not match.
  ASSERT_TRUE(StepUntil([&] { return !Object("HUD/Fader").GetComponent<tq::CanvasGroup>()->blocksRaycasts; }));
  EXPECT_EQ(Object("HUD/Fader").GetComponent<tq::CanvasGroup>()->alpha, 0.0f);
  Click("HUD/BriefPanel/Close");
  EXPECT_FALSE(Shown("HUD/BriefPanel"));
}

TEST_F(GarageSceneTest, SkipThenNextPlaysTheNextMissionAfterTheReload) {
  LoadGarage();
  ASSERT_TRUE(StepUntil([&] { return Shown("HUD/MissionBar/GiveUp"); }));
  Click("HUD/MissionBar/Skip");
  EXPECT_TRUE(Shown("HUD/CompletePanel"));
  EXPECT_FALSE(Shown("HUD/MissionBar")) << "no skip or give-up over the complete panel";
  // The skip pays the mission's full reward: coins go from 0 to 100 before Next is pressed.
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 100);
  EXPECT_EQ(Object("HUD/CompletePanel/RewardText").GetComponent<tq::Text>()->GetText(), "100 $");
  EXPECT_EQ(LogCount("FirstDay Skip"), 1); // once: the Garage carries both analytics senders

  Click("HUD/CompletePanel/Next");
  // Progress is stored by the click itself, before the wait for the reload, and the reloaded level
  // depends on it: index 0 started FirstDay, index 1 starts OilChange.
  EXPECT_EQ(tq::PlayerPrefs::GetInt("Activity"), 1);
  EXPECT_EQ(tq::PlayerPrefs::GetInt("Unlock_level"), 1);
  EXPECT_TRUE(LogCount("Unlocked Level : 1") == 1);
  ASSERT_TRUE(StepUntil([&] { return LogCount("OilChange Activity Start") > 0; }, 30));
  EXPECT_TRUE(Shown("HUD/BriefPanel"));
  EXPECT_FALSE(Shown("HUD/CompletePanel"));
  EXPECT_EQ(ActivityManager::Instance()->CurrentActivity()->GetGameObject().Name(), "OilChange");
}

TEST_F(GarageSceneTest, ASecondPressOfNextWhileTheLoadIsPendingUnlocksNothing) {
  LoadGarage();
  ASSERT_TRUE(StepUntil([&] { return Shown("HUD/MissionBar/GiveUp"); }));
  Click("HUD/MissionBar/Skip");
  Click("HUD/CompletePanel/Next");
  // The first press moves Activity from 0 to 1. If this one were taken as well, the index would
  // reach 2 and "Unlocked Level : 2" would be logged, skipping OilChange altogether.
  Click("HUD/CompletePanel/Next");
  EXPECT_EQ(tq::PlayerPrefs::GetInt("Activity"), 1);
  EXPECT_EQ(tq::PlayerPrefs::GetInt("Unlock_level"), 1);
  EXPECT_EQ(LogCount("Unlocked Level : 2"), 0);
  const auto* group = Object("HUD/CompletePanel").GetComponent<tq::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->interactable) << "the panel takes no press while the load is pending";
  ASSERT_TRUE(StepUntil([&] { return LogCount("OilChange Activity Start") > 0; }, 30));
  // Checked again after the reload, since a press that was merely delayed would not have shown in
  // the earlier checks.
  EXPECT_EQ(tq::PlayerPrefs::GetInt("Unlock_level"), 1);
}

TEST_F(GarageSceneTest, TheDoubleRewardButtonPaysOnceAndHidesItself) {
  LoadGarage();
  ASSERT_TRUE(StepUntil([&] { return Shown("HUD/MissionBar/GiveUp"); }));
  Click("HUD/MissionBar/Skip");
  Click("HUD/CompletePanel/DoubleReward");
  // The skip has already paid 100 and the button adds twice that on top: 100 + 200 = 300, so the
  // total is three times the reward and not two.
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 300);
  EXPECT_EQ(Object("HUD/CompletePanel/RewardText").GetComponent<tq::Text>()->GetText(), "300 $");
  EXPECT_FALSE(Shown("HUD/CompletePanel/DoubleReward"));
}

TEST_F(GarageSceneTest, GivingUpOpensTheFailedPanelAndTryAgainReloadsTheSameMission) {
  // Set before the load, so that the level starts on mission index 3, DentRepair, and a retry that
  // fell back to the first mission would be noticed.
  tq::PlayerPrefs::SetInt("Activity", 3);
  LoadGarage();
  ASSERT_TRUE(StepUntil([&] { return Shown("HUD/MissionBar/GiveUp"); }));
  Click("HUD/MissionBar/GiveUp");
  EXPECT_TRUE(Shown("HUD/FailedPanel"));
  EXPECT_FALSE(Shown("HUD/MissionBar/GiveUp")) << "the relay works once";
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 0);
  Click("HUD/FailedPanel/Restart");
  EXPECT_TRUE(Shown("HUD/Loading"));
  // The first start logged the same DentRepair line, so without clearing the log the wait below
  // would be satisfied at once, before any reload.
  log.Clear();
  ASSERT_TRUE(StepUntil([&] { return LogCount("DentRepair Activity Start") > 0; }, 30));
  EXPECT_FALSE(Shown("HUD/FailedPanel"));
  EXPECT_EQ(tq::PlayerPrefs::GetInt("Activity"), 3);
}

TEST_F(GarageSceneTest, PauseAndResumeThroughThePausePanel) {
  LoadGarage();
  Step();
  Click("HUD/PauseButton");
  EXPECT_TRUE(Shown("HUD/PausePanel"));
  // The expected scale is taken from UIManager and not written as a number, so the test follows
  // that constant if it changes.
  EXPECT_FLOAT_EQ(tq::Time::TimeScale(), UIManager::kPauseTimeScale);
  Click("HUD/PausePanel/Resume");
  EXPECT_FALSE(Shown("HUD/PausePanel"));
  EXPECT_FLOAT_EQ(tq::Time::TimeScale(), 1.0f);
}

TEST_F(GarageSceneTest, HomeFromThePausePanelGoesBackToTheMainMenu) {
  LoadGarage();
  Step();
  Click("HUD/PauseButton");
  Click("HUD/PausePanel/Home");
  ASSERT_TRUE(StepUntil([&] { return RunningSceneName() == "Menu"; }, 30));
  // The scene's name can change before its objects have run, so two more steps pass before the
  // checks on what the menu does when it arrives.
  Step(2);
  EXPECT_EQ(GameManager::Instance(), nullptr) << "the level is gone";
  EXPECT_EQ(tq::Time::TimeScale(), 1.0f) << "the menu undoes the pause";
  EXPECT_EQ(log.Count("Screen: Torqway Main Menu"), 1);
}

TEST_F(GarageSceneTest, TheSaveKeeperSurvivesTheReloadAndIsNotDuplicated) {
  LoadGarage();
  Step();
  // The address is kept across the reload: finding the same pointer afterwards shows that the
  // keeper itself lived on and was not replaced by a new one.
  DataManager* keeper = DataManager::Instance();
  ASSERT_NE(keeper, nullptr);
  ASSERT_TRUE(std::filesystem::exists(folder.Path() / "Gearloft.Data"));
  ASSERT_TRUE(StepUntil([&] { return Shown("HUD/MissionBar/GiveUp"); }));
  Click("HUD/MissionBar/Skip");
  Click("HUD/CompletePanel/Next");
  ASSERT_TRUE(StepUntil([&] { return LogCount("OilChange Activity Start") > 0; }, 30));
  Step(2);
  EXPECT_EQ(DataManager::Instance(), keeper);
  int keepers = 0;
  // Equal pointers alone would not reveal a second keeper brought in by the reloaded Garage, so
  // the roots of both the persistent and the active scene are counted. Each comparison adds 0 or
  // 1, and the sum must be 1.
  for (const auto& root : world.PersistentScene().Roots()) keepers += root->GetComponent<DataManager>() != nullptr;
  for (const auto& root : world.ActiveScene().Roots()) keepers += root->GetComponent<DataManager>() != nullptr;
  EXPECT_EQ(keepers, 1);
}

} // namespace
} // namespace game_test
