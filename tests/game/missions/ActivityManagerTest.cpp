/*
 * Runs levels built in memory to check how a mission is chosen, started after its delay, skipped
 * and unlocked. Level() builds the scene and hooks counting listeners to the missions, RunLevel()
 * brings it to life, and Step() advances frames of 0.02 s, so delays are tested by counting
 * frames. The stored "Activity" index is read while the level starts, so tests that choose a
 * mission write it first. Each start, completion or skip report appears twice in the log, which is
 * why the expected counts are even.
 */
#include "game/missions/ActivityManager.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/UIManager.h"
#include "game/missions/Activity.h"
#include "tests/game/LevelFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace game_test {
namespace {

// The counters are indexed by mission and filled by listeners that capture the fixture, so Level()
// must run again after NewScene() to hook the new missions.
class ActivityManagerTest : public LevelFixture {
protected:
  // A level with the hub, the HUD and ten missions; OnInit of each counts into `started`.
  ActivityManager& Level(float startDelay = 0.0f, int missions = 10) {
    AddHub();
    AddHud();
    ActivityManager& manager = AddMissions(missions, startDelay);
    // assign also resets old counts, so a test that builds several levels starts each one from
    // zero.
    started.assign(static_cast<size_t>(missions), 0);
    completed.assign(static_cast<size_t>(missions), 0);
    for (int i = 0; i < missions; ++i) {
      MissionAt(i).OnInit.AddListener([this, i] { ++started[static_cast<size_t>(i)]; });
      MissionAt(i).OnComplete.AddListener([this, i] { ++completed[static_cast<size_t>(i)]; });
    }
    return manager;
  }
  // The single Step() is the frame in which the chosen mission is set up. Even with a zero delay,
  // OnInit has not fired when this returns.
  void StartLevel(float startDelay = 0.0f) {
    Level(startDelay);
    RunLevel();
    Step();
  }
  int Pref(std::string_view key) const { return tq::PlayerPrefs::GetInt(key); }

  std::vector<int> started;
  std::vector<int> completed;
};

TEST_F(ActivityManagerTest, WithoutAStoredIndexMissionZeroIsPlayed) {
  StartLevel();
  EXPECT_TRUE(MissionObject(0).ActiveSelf());
  EXPECT_EQ(ActiveMissionCount(), 1);
  EXPECT_EQ(ActivityManager::Instance()->CurrentActivity(), &MissionAt(0));
  EXPECT_EQ(ActivityManager::Instance()->Activity.size(), 10u);
  EXPECT_EQ(LogCount("Mission0 Activity Start"), 2) << "logged, then logged again for the missing senders";
  EXPECT_TRUE(hud.brief->ActiveSelf());
  EXPECT_EQ(hud.briefText->GetText(), "Change the front tyre");
}

TEST_F(ActivityManagerTest, TheStoredIndexChoosesTheMission) {
  tq::PlayerPrefs::SetInt("Activity", 3);
  StartLevel();
  EXPECT_TRUE(MissionObject(3).ActiveSelf());
  EXPECT_EQ(ActiveMissionCount(), 1);
  EXPECT_EQ(ActivityManager::Instance()->CurrentActivity(), &MissionAt(3));
  EXPECT_EQ(hud.briefText->GetText(), "Brief_3") << "an untranslated term shows as it is";
}

TEST_F(ActivityManagerTest, AnIndexWithoutAMissionFallsBackToMissionZero) {
  // With ten missions the valid indexes are 0 to 9: 10 is one past the end, 42 is far outside and
  // -1 is below the range.
  for (const int stored : {10, 42, -1}) {
    tq::PlayerPrefs::SetInt("Activity", stored);
    NewScene();
    StartLevel();
    EXPECT_TRUE(MissionObject(0).ActiveSelf()) << stored;
    EXPECT_EQ(ActiveMissionCount(), 1) << stored;
    EXPECT_EQ(ActivityManager::Instance()->CurrentActivity(), &MissionAt(0)) << stored;
    const auto warnings = std::count_if(log.Lines().begin(), log.Lines().end(),
                                        [](const tq::LogLine& l) { return l.level == tq::LogLevel::Warning; });
    EXPECT_EQ(warnings, 1) << stored << ": one warning, not one per lookup";
    EXPECT_TRUE(log.Contains(tq::LogLevel::Warning, "playing mission 0")) << stored;
    EXPECT_EQ(tq::PlayerPrefs::GetInt("Activity"), 0) << stored << ": the fallback is written back";
    // Without this the next pass would count this pass's warning as well and see two.
    log.Clear();
  }
}

TEST_F(ActivityManagerTest, NoMissionsAtAllIsReportedAndNothingRuns) {
  AddHub();
  AddHud();
  AddMissions(0);
  RunLevel();
  Step();
  EXPECT_EQ(ActivityManager::Instance()->CurrentActivity(), nullptr);
  EXPECT_TRUE(log.Contains(tq::LogLevel::Error, "no mission object"));
  // Must cope with there being no current mission: it warns and returns.
  ActivityManager::Instance()->CurrentActivityComplete(); // a skip with nothing running
  EXPECT_TRUE(log.Contains(tq::LogLevel::Warning, "no mission is running"));
}

TEST_F(ActivityManagerTest, InstanceIsTheStoredSlotOnly) {
  ActivityManager& manager = Level();
  EXPECT_EQ(ActivityManager::Instance(), nullptr) << "none before its creation step (a stale slot reads none)";
  RunLevel();
  EXPECT_EQ(ActivityManager::Instance(), &manager);
}

TEST_F(ActivityManagerTest, AZeroStartDelayFiresOnInitOnTheNextFrameNeverInsideNextActivity) {
  Level(0.0f);
  RunLevel();
  Step(); // set-up inside the init broadcast of this frame's start steps
  EXPECT_EQ(started[0], 0);
  Step();
  EXPECT_EQ(started[0], 1);
  ActivityManager::Instance()->NextActivity(); // re-enables the mission: set-up again
  EXPECT_EQ(started[0], 1) << "never inside NextActivity";
  Step();
  EXPECT_EQ(started[0], 2);
  // Ten more frames show that each set-up fires OnInit once and does not repeat it.
  Step(10);
  EXPECT_EQ(started[0], 2);
}

TEST_F(ActivityManagerTest, TheStartDelayRunsOnGameTime) {
  StartLevel(1.5f);
  Step(70); // 1.4 s
  EXPECT_EQ(started[0], 0);
  // 80 frames in all make 1.6 s, just past the 1.5 s delay.
  Step(10);
  EXPECT_EQ(started[0], 1);
}

TEST_F(ActivityManagerTest, PauseStretchesTheStartDelay) {
  StartLevel(0.5f);
  tq::Time::SetTimeScale(UIManager::kPauseTimeScale);
  // Four times the 0.5 s delay in real time, yet nothing fires, so the delay counts scaled time.
  Step(100); // 2 s of real time
  EXPECT_EQ(started[0], 0);
  // The time scale is static state; back at 1, the 30 frames below add 0.6 s, enough to cover the
  // delay by themselves.
  tq::Time::SetTimeScale(1.0f);
  Step(30);
  EXPECT_EQ(started[0], 1);
}

TEST_F(ActivityManagerTest, DisablingAMissionStopsItsPendingStartAndEnablingRepeatsTheSetUp) {
  StartLevel(1.0f);
  MissionObject(0).SetActive(false);
  // 2 s, twice the delay, so a start that survived the disabling would have fired by now.
  Step(100);
  EXPECT_EQ(started[0], 0);
  MissionObject(0).SetActive(true);
  // Two set-ups with two log lines each: one from the level start and one from enabling the
  // mission again.
  EXPECT_EQ(LogCount("Mission0 Activity Start"), 4);
  // 1.1 s after enabling, since the delay starts over in full.
  Step(55);
  EXPECT_EQ(started[0], 1);
}

TEST_F(ActivityManagerTest, OnActivityInitRestartsOnlyTheDelay) {
  StartLevel(0.0f);
  Step();
  ASSERT_EQ(started[0], 1);
  MissionAt(0).OnActivityInit();
  Step();
  EXPECT_EQ(started[0], 2);
  EXPECT_EQ(LogCount("Mission0 Activity Start"), 2) << "no second start report";
}

TEST_F(ActivityManagerTest, TheMissionPlacesThePlayerAtItsStartPoint) {
  Level();
  // The Text component is only a way to get a scene object; its transform is what matters.
  tq::GameObject& spot = NewSceneObject<tq::Text>("Spawn").GetGameObject();
  spot.GetTransform().SetPosition({4.0f, 0.0f, 7.0f});
  MissionAt(0).PlayerInitPosition = &spot.GetTransform();
  RunLevel();
  // Moved after RunLevel() but before the set-up frame, so ending at x 4, z 7 can only be the
  // mission's placement.
  player->GetTransform().SetPosition({-1.0f, 0.0f, 0.0f});
  Step();
  EXPECT_NEAR(player->GetTransform().Position().x, 4.0f, 1e-5f);
  EXPECT_NEAR(player->GetTransform().Position().z, 7.0f, 1e-5f);
}

TEST_F(ActivityManagerTest, WithoutAStartPointThePlayerStays) {
  Level();
  RunLevel();
  player->GetTransform().SetPosition({-1.0f, 2.0f, 3.0f});
  Step();
  EXPECT_NEAR(player->GetTransform().Position().y, 2.0f, 1e-5f);
}

TEST_F(ActivityManagerTest, SkipCompletesAndReportsCompletedThenSkip) {
  tq::PlayerPrefs::SetInt("Activity", 2);
  StartLevel();
  ActivityManager::Instance()->CurrentActivityComplete();
  EXPECT_EQ(completed[2], 1);
  EXPECT_EQ(Pref("coins"), 120);
  // The label shows the coin balance, which equals the reward here because no coins were stored
  // before.
  EXPECT_EQ(hud.reward->GetText(), "120 $");
  EXPECT_TRUE(hud.complete->ActiveSelf());
  const int done = LogIndexOf("Mission2 Activity Completed");
  const int skip = LogIndexOf("Mission2 Skip");
  // LogIndexOf gives -1 for a missing line, which would satisfy the order check below, so presence
  // is asserted first.
  ASSERT_GE(done, 0);
  ASSERT_GE(skip, 0);
  EXPECT_LT(done, skip);
  EXPECT_EQ(LogCount("Mission2 Activity Completed"), 2);
  EXPECT_EQ(LogCount("Mission2 Skip"), 2);
}

TEST_F(ActivityManagerTest, UnlockRaisesOnlyWhenTheHighestUnlockedMissionWasPlayed) {
  struct Case {
    int activity;
    int unlocked;
    int expected;
  };
  // Only rows where both numbers match go up by one. 2/3 replays an older mission and 5/2 plays
  // beyond the unlocked one, so both keep their value. 9/9 gives 10 although the last mission is
  // 9: the stored value is not capped at the mission count.
  const Case cases[] = {{3, 3, 4}, {2, 3, 3}, {0, 0, 1}, {9, 9, 10}, {5, 2, 2}};
  // One level serves every row, because the unlock reads both keys afresh on each call.
  StartLevel();
  for (const Case& c : cases) {
    tq::PlayerPrefs::SetInt("Activity", c.activity);
    tq::PlayerPrefs::SetInt("Unlock_level", c.unlocked);
    log.Clear();
    ActivityManager::Instance()->NexActivityUnlock();
    EXPECT_EQ(Pref("Unlock_level"), c.expected) << c.activity << "/" << c.unlocked;
    EXPECT_EQ(Pref("Activity"), c.activity);
    EXPECT_EQ(LogCount("Unlocked Level : " + std::to_string(c.expected)), c.expected != c.unlocked ? 1 : 0);
  }
}

TEST_F(ActivityManagerTest, UnlockWithBothKeysAbsentUnlocksLevelOne) {
  StartLevel();
  // Cleared after the level start so that nothing stored during it remains. Absent keys read as 0,
  // so this acts like the 0/0 row above and gives 1.
  tq::PlayerPrefs::DeleteAll();
  ActivityManager::Instance()->NexActivityUnlock();
  EXPECT_EQ(Pref("Unlock_level"), 1);
}

TEST_F(ActivityManagerTest, NexActivityUnlockWithAnIndexWritesOnlyActivity) {
  StartLevel();
  tq::PlayerPrefs::SetInt("Unlock_level", 6);
  // Despite sharing a name with the unlocking overload, this one just stores which mission is
  // played next.
  ActivityManager::Instance()->NexActivityUnlock(4);
  EXPECT_EQ(Pref("Activity"), 4);
  EXPECT_EQ(Pref("Unlock_level"), 6);
}

TEST_F(ActivityManagerTest, AManagerWithInitFromGameManagerOffStartsTheMissionFromItsOwnStart) {
  ActivityManager& manager = Level();
  // Must be switched off before RunLevel(), while the manager has not yet registered for the init
  // broadcast; the listener count below shows that it stayed out.
  manager.InitFromGameManager = false;
  RunLevel();
  EXPECT_TRUE(GameManager::Instance()->m_InitAllBehavior.Count() == 1u) << "only the HUD";
  Step();
  EXPECT_TRUE(MissionObject(0).ActiveSelf());
  EXPECT_EQ(LogCount("Mission0 Activity Start"), 2);
}

} // namespace
} // namespace game_test
