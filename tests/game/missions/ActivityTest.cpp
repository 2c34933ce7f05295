/*
 * Checks what ending a mission does to the coins, panels, log and events. StartMission() runs a
 * two-mission level for one frame and then hooks listeners that append to `events`, so tests can
 * compare the order of effects. Completion has side effects that failure lacks, and neither blocks
 * a later call of the other.
 */
#include "game/missions/Activity.h"

#include "engine/core/Time.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/core/UIManager.h"
#include "game/missions/ActivityManager.h"
#include "tests/game/LevelFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

class ActivityTest : public LevelFixture {
protected:
  Activity& StartMission() {
    AddHub();
    AddHud();
    AddMissions(2);
    RunLevel();
    Step();
    Activity& a = MissionAt(0);
    a.OnComplete.AddListener([this] { events.push_back("complete"); });
    a.OnFailed.AddListener([this] { events.push_back("failed"); });
    return a;
  }
  // Ad requests are observed through the log alone; each matching line adds 1, because the
  // comparison converts to 0 or 1.
  int AdRequests() const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.find("AddsCalling.Show_Ads") != std::string::npos;
    return n;
  }
  std::vector<std::string> events;
};

TEST_F(ActivityTest, CompletionRequestsAnAdPaysReportsAndThenFiresOnComplete) {
  Activity& a = StartMission();
  tq::PlayerPrefs::SetInt("coins", 500);
  // Added after the listener from StartMission(), so it runs second and its entries follow
  // "complete". It records the state at the moment the event fires.
  a.OnComplete.AddListener([&] {
    // By now the reward is paid and the completion reported.
    events.push_back("coins=" + std::to_string(tq::PlayerPrefs::GetInt("coins")));
    events.push_back("reported=" + std::to_string(LogCount("Mission0 Activity Completed")));
  });
  a.ActivityComplete();
  EXPECT_EQ(AdRequests(), 1);
  EXPECT_EQ(hud.reward->GetText(), "600 $");
  EXPECT_TRUE(hud.complete->ActiveSelf());
  EXPECT_TRUE(hud.ui->IsFocus());
  EXPECT_EQ(events, (std::vector<std::string>{"complete", "coins=600", "reported=2"}));
}

TEST_F(ActivityTest, CompletingTwicePaysTwiceAndRequestsTwoAds) {
  Activity& a = StartMission();
  a.ActivityComplete();
  // Nothing latches after the first completion: two rewards of 100 make 200.
  a.ActivityComplete();
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 200);
  EXPECT_EQ(AdRequests(), 2);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(ActivityTest, AnAmazonBuildCompletesWithoutAnAdRequest) {
  Activity& a = StartMission();
  // Set after the level has started, so the key must be read at completion time.
  tq::PlayerPrefs::SetInt("AmazonAds", 1);
  a.ActivityComplete();
  EXPECT_EQ(AdRequests(), 0);
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 100);
}

TEST_F(ActivityTest, DelayedCompletionFiresAfterItsDelayAndEachCallSchedulesOne) {
  Activity& a = StartMission();
  a.ActivityComplete(2.5f);
  Step(100); // 2.0 s
  // The first call is due at 2.5 s and this one at 4.5 s. At 2.6 s one has fired; at 4.6 s both
  // have.
  a.ActivityComplete(2.5f);
  EXPECT_TRUE(events.empty());
  Step(30); // 2.6 s
  EXPECT_EQ(events.size(), 1u);
  Step(100);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 200);
}

TEST_F(ActivityTest, DisablingTheMissionDropsAPendingCompletion) {
  Activity& a = StartMission();
  a.ActivityComplete(1.0f);
  a.GetGameObject().SetActive(false);
  a.GetGameObject().SetActive(true);
  // 2 s, well past the 1 s delay; enabling the mission again does not revive the dropped
  // completion.
  Step(100);
  EXPECT_TRUE(events.empty());
}

TEST_F(ActivityTest, FailingOpensTheFailedPanelWithoutAdCoinsOrReport) {
  Activity& a = StartMission();
  a.ActivityFailed();
  EXPECT_TRUE(hud.failed->ActiveSelf());
  EXPECT_TRUE(hud.ui->IsFocus());
  EXPECT_EQ(events, (std::vector<std::string>{"failed"}));
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 0);
  EXPECT_EQ(AdRequests(), 0);
  // -1 means the line is not in the log.
  EXPECT_EQ(LogIndexOf("Mission0 Activity Completed"), -1);
}

TEST_F(ActivityTest, FailingAfterCompletingOpensBothPanels) {
  Activity& a = StartMission();
  a.ActivityComplete();
  a.ActivityFailed();
  EXPECT_TRUE(hud.complete->ActiveSelf());
  EXPECT_TRUE(hud.failed->ActiveSelf());
  EXPECT_EQ(events, (std::vector<std::string>{"complete", "failed"}));
}

} // namespace
} // namespace game_test
