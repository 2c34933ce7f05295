/*
 * Runs a TestAdPanel against a real TestAdNetwork and reads back the state text it keeps for each
 * kind of ad. The fixture provides the network and settings through the world, then puts the panel
 * and its status Text on one object. Calls on the panel change its state at once, and later
 * results arrive as frames are stepped.
 */
#include "engine/services/TestAdPanel.h"

#include "engine/services/MainThreadExecutor.h"
#include "engine/services/Settings.h"
#include "engine/services/TestAdNetwork.h"
#include "engine/ui/Text.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace tq {
namespace {

class TestAdPanelTest : public test::WorldFixture {
protected:
  TestAdPanelTest() : network(world, executor, Config()) {
    world.AddSystem(executor, SystemRank::Services);
    world.AddSystem(network, SystemRank::Services);
    world.Provide<AdNetwork>(network);
    settings.Override("AdmobInterstitialId", "ca-app-pub-3940256099942544/1033173712");
    settings.Override("AdmobRewardedId", ""); // as an empty id fails on a real network
    world.Provide(settings);
    GameObject& object = ActiveScene().CreateObject("Ads");
    status = &object.AddComponent<Text>();
    panel = &object.AddComponent<TestAdPanel>();
    panel->Status = status;
  }
  // A load takes 0.1 s, or five frames of 0.02 s, so "loading" can be seen before the result
  // replaces it.
  static TestAdConfig Config() {
    TestAdConfig config;
    config.loadSeconds = 0.1;
    config.countdownSeconds = 0.1f;
    config.autoCloseSeconds = 0.2f;
    return config;
  }
  template <typename Done> void StepUntil(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) Step(1, 0.02f);
    ASSERT_TRUE(done());
  }

  MainThreadExecutor executor;
  TestAdNetwork network;
  Settings settings;
  Text* status = nullptr;
  TestAdPanel* panel = nullptr;
};

TEST_F(TestAdPanelTest, ReportsEachAdsStateOnTheMainThread) {
  StepUntil([&] { return panel->StateOf("Network") == "ready"; });
  // Showing before any load only changes the reported state.
  panel->ShowInterstitial();
  EXPECT_EQ(panel->StateOf("Interstitial"), "not loaded yet");
  panel->LoadInterstitial();
  EXPECT_EQ(panel->StateOf("Interstitial"), "loading");
  StepUntil([&] { return panel->StateOf("Interstitial") == "loaded"; });
  panel->ShowInterstitial();
  StepUntil([&] { return panel->StateOf("Interstitial") == "closed"; });
  // The fixture gave the rewarded ad an empty id, so this load must fail and its message must
  // reach the panel.
  panel->LoadRewarded();
  StepUntil([&] { return panel->StateOf("Rewarded").starts_with("failed"); });
  EXPECT_EQ(panel->StateOf("Rewarded"), "failed: Invalid request: the ad unit id is empty.");
  EXPECT_NE(status->GetText().find("Interstitial: closed"), std::string::npos) << status->GetText();
}

TEST_F(TestAdPanelTest, AReportArrivingAfterThePanelIsGoneIsDropped) {
  panel->LoadInterstitial();
  // Destroys the object while its load is still under way. `panel` and `status` both belonged to
  // it and must not be used from here on.
  world.DestroyImmediate(panel->GetGameObject());
  for (int i = 0; i < 30; ++i) Step(1, 0.02f); // the load result comes and finds no panel
  // Thirty frames cover 0.6 s against a 0.1 s load, so the result has come and been consumed, not
  // left waiting.
  EXPECT_EQ(network.PendingWork(), 0u);
  EXPECT_EQ(executor.Pending(), 0u);
}

} // namespace
} // namespace tq
