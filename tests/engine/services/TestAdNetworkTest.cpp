/*
 * Drives TestAdNetwork through loads, shows and closes of interstitial, rewarded, app-open and
 * banner ads, and checks which callbacks arrive, in which order and on which thread. Frames run by
 * Step move the clock the network measures its delays on, while handlers run on the network's own
 * thread; ExecuteInUpdate hands work back to the main thread through the executor, which runs it
 * in a later frame. Tests therefore alternate frames with short real sleeps and collect results in
 * a locked Journal or behind an atomic flag. The last test exercises the executor alone.
 */
#include "engine/services/TestAdNetwork.h"

#include "engine/services/MainThreadExecutor.h"
#include "engine/services/TestAdCreative.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/support/WorldFixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace tq {
namespace {

constexpr const char* kUnit = "ca-app-pub-3940256099942544/1033173712";

// What handlers saw, in order, with the thread they ran on; handlers run on the network thread.
class Journal {
public:
  // One lock covers both pushes, so entry i and thread i belong to the same call.
  void Note(const std::string& what) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(what);
    m_threads.push_back(std::this_thread::get_id());
  }
  // Returns a copy, so the caller can walk it while handlers go on adding entries.
  std::vector<std::string> Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
  }
  std::vector<std::thread::id> Threads() const {
    std::lock_guard lock(m_mutex);
    return m_threads;
  }
  // Searches the copy from Entries, which takes the lock itself; locking here as well would lock a
  // non-recursive mutex twice.
  bool Has(const std::string& what) const {
    auto e = Entries();
    return std::find(e.begin(), e.end(), what) != e.end();
  }

private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_entries;
  std::vector<std::thread::id> m_threads;
};

class TestAdNetworkTest : public test::WorldFixture {
protected:
  TestAdNetworkTest() : network(world, executor, Config()) {
    world.AddSystem(executor, SystemRank::Services);
    world.AddSystem(network, SystemRank::Services);
    world.Provide<AdNetwork>(network);
  }

  // Delays are short so that tests finish quickly, but the countdown (0.2 s) stays below the
  // automatic close (0.3 s). A fill rate of 1 makes each valid load succeed, and the fixed seed
  // keeps the configuration the same from run to run. Static, because the constructor calls it to
  // build `network`.
  static TestAdConfig Config() {
    TestAdConfig config;
    config.loadSeconds = 0.02;
    config.fillRate = 1.0;
    config.seed = 7;
    config.countdownSeconds = 0.2f;
    config.autoCloseSeconds = 0.3f;
    return config;
  }

  // Steps frames of 20 ms (game and real time) until `done`, for at most ~5 s.
  template <typename Done> void StepUntil(Done done) {
    // The sleep gives the network thread real time to run its handlers, which frames alone do not.
    // `done` is called once more after the loop, so it must be safe to repeat. A failed ASSERT
    // leaves only this helper, and the test that called it carries on.
    for (int i = 0; i < 1000 && !done(); ++i) {
      Step(1, 0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(done());
  }
  // Runs frames for a network that is not one of the world's systems.
  template <typename Done> void Drive(TestAdNetwork& other, Done done) {
    // OnInput is called by hand after each frame because Step reaches only systems added to the
    // world. The other network's executor is not drained here, so `done` must depend on callbacks
    // and not on posted actions.
    for (int i = 0; i < 1000 && !done(); ++i) {
      Step(1, 0.02f);
      other.OnInput(world);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(done());
  }
  // Waits until the network has no work left and nothing is queued for the main thread, then runs
  // one more frame. Tests use it before checking that something did not happen, when there is no
  // event to wait for.
  void Settle() {
    StepUntil([&] { return network.PendingWork() == 0 && executor.Pending() == 0; });
    Step();
  }
  // Works for any ad type with these four events. The handlers hold the journal by reference, so
  // tests declare it before the ad and it is destroyed after it.
  template <typename Ad> void Watch(Ad& ad, Journal& journal) {
    ad.OnAdLoaded.Subscribe([&journal] { journal.Note("loaded"); });
    ad.OnAdFailedToLoad.Subscribe([&journal](const AdError& e) { journal.Note("failed: " + e.GetMessage()); });
    ad.OnAdOpening.Subscribe([&journal] { journal.Note("opening"); });
    ad.OnAdClosed.Subscribe([&journal] { journal.Note("closed"); });
  }
  // Null when the object is absent or inactive, or has no Button, so a test can poll for a control
  // that appears later.
  Button* Find(const std::string& path) {
    GameObject* object = world.Find(path);
    return object ? object->GetComponent<Button>() : nullptr;
  }

  // Declared before the network, which is constructed with a reference to it and is destroyed
  // first.
  MainThreadExecutor executor;
  TestAdNetwork network;
};

TEST_F(TestAdNetworkTest, CallbacksArriveOnTheNetworkThreadAndReachTheMainThreadThroughTheExecutor) {
  Journal journal;
  std::thread::id handledOn;
  std::uint64_t handledInFrame = 0;
  auto ad = network.CreateInterstitialAd(kUnit);
  ad->OnAdLoaded.Subscribe([&] {
    journal.Note("loaded");
    // The posted action runs inside Step on the test's own thread, so it can write these plain
    // variables without a lock.
    network.ExecuteInUpdate([&] {
      handledOn = std::this_thread::get_id();
      handledInFrame = world.GetClock().frameCount;
    });
  });
  ad->LoadAd(AdRequest::Builder().AddKeyword("kalto-admob-sample").Build());
  EXPECT_FALSE(ad->IsLoaded()) << "a load is never answered inside the call";
  // The clock reaches 0.01 s of the 0.02 s load time. The real 50 ms that follow must not complete
  // the load, since the delay counts frame time.
  Step(1, 0.01f);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(journal.Entries().empty()) << "the load takes its time on the network's clock";
  // One frame takes the clock past the load time; the callback then comes between frames, and
  // what it posts waits for the next one.
  Step(1, 0.05f);
  // No frames run in this loop, so the callback arrives between two of them and its posted action
  // is left waiting. It gives up after about one second.
  for (int i = 0; i < 500 && journal.Entries().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(journal.Has("loaded"));
  EXPECT_EQ(journal.Threads().front(), network.NetworkThread());
  EXPECT_NE(journal.Threads().front(), std::this_thread::get_id());
  EXPECT_EQ(executor.Pending(), 1u);
  // Zero means that the posted action has not run; the clock is already past frame 0 by now.
  EXPECT_EQ(handledInFrame, 0u);
  const std::uint64_t frame = world.GetClock().frameCount;
  Step();
  EXPECT_EQ(handledOn, std::this_thread::get_id());
  EXPECT_EQ(handledInFrame, frame + 1);
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_TRUE(log.Contains(LogLevel::Debug, "TestAds: interstitial ca-app-pub-3940256099942544/1033173712 LoadAd "
                                            "(keywords: kalto-admob-sample)"));
  EXPECT_TRUE(log.Contains(LogLevel::Debug, "OnAdLoaded (ad thread)"));
  EXPECT_TRUE(log.Contains(LogLevel::Debug, "TestAds: ExecuteInUpdate"));
}

// The outcome depends on both the unit id and the fill rate: a valid id loads at rate 1 and gets
// "No fill." at rate 0. A malformed id fails even at rate 1, including one with nothing after its
// slash.
TEST_F(TestAdNetworkTest, LoadsFillOrFailWithAMessage) {
  struct Case {
    std::string unit;
    double fillRate;
    std::string expected;
  };
  const Case cases[] = {
      {kUnit, 1.0, "loaded"},
      {kUnit, 0.0, "failed: No fill."},
      {"", 1.0, "failed: Invalid request: the ad unit id is empty."},
      {"banner-please", 1.0, "failed: Invalid request: 'banner-please' is not an ad unit id."},
      {"ca-app-pub-1234567890123456/", 1.0,
       "failed: Invalid request: 'ca-app-pub-1234567890123456/' is not an ad "
       "unit id."},
  };
  for (const Case& c : cases) {
    MainThreadExecutor otherExecutor;
    TestAdConfig config = Config();
    config.fillRate = c.fillRate;
    // The configuration is given at construction, so each fill rate needs a network of its own.
    TestAdNetwork other(world, otherExecutor, config);
    Journal journal;
    auto ad = other.CreateRewardedAd(c.unit);
    Watch(*ad, journal);
    ad->LoadAd({});
    // A single entry ends the wait, and the exact comparison below then shows that a load reports
    // one result, not both.
    Drive(other, [&] { return !journal.Entries().empty(); });
    EXPECT_EQ(journal.Entries(), std::vector<std::string>{c.expected}) << c.unit << " at fill " << c.fillRate;
    EXPECT_EQ(ad->IsLoaded(), c.expected == "loaded");
  }
}

TEST_F(TestAdNetworkTest, FillRateAndLatencyFollowTheConfiguration) {
  MainThreadExecutor otherExecutor;
  TestAdConfig config = Config();
  config.fillRate = 0.5;
  config.loadSeconds = 0.15;
  TestAdNetwork other(world, otherExecutor, config);
  Journal journal;
  // Holds the 40 ads until their results are in. All loads are requested in the same frame, so one
  // start time serves for them all.
  std::vector<std::shared_ptr<InterstitialAd>> ads;
  const double start = world.GetClock().unscaledTime;
  for (int i = 0; i < 40; ++i) {
    ads.push_back(other.CreateInterstitialAd(kUnit));
    Watch(*ads.back(), journal);
    ads.back()->LoadAd({});
  }
  double firstResultAt = 0.0;
  Drive(other, [&] {
    // 0.0 stands for "not seen yet". The time is taken in the frame where the result is first
    // noticed, which is at or after the moment it came, so it can prove a minimum delay but not a
    // maximum.
    if (firstResultAt == 0.0 && !journal.Entries().empty()) firstResultAt = world.GetClock().unscaledTime;
    return journal.Entries().size() == 40;
  });
  const auto entries = journal.Entries();
  ASSERT_EQ(entries.size(), 40u);
  EXPECT_GE(firstResultAt - start, 0.15 - 1e-6) << "no result before the configured load time";
  const auto filled = std::count(entries.begin(), entries.end(), "loaded");
  // At 0.5 the expected count is 20 of 40. Any count from 9 to 31 passes, which allows for chance
  // but catches a rate that is ignored, as that would give 0 or 40.
  EXPECT_GT(filled, 8);
  EXPECT_LT(filled, 32);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "failed: No fill."), 40 - filled);
}

TEST_F(TestAdNetworkTest, AnInterstitialShowsItsLabelledCreativeOnceAndClosesAfterItsCountdown) {
  Journal journal;
  auto ad = network.CreateInterstitialAd(kUnit);
  Watch(*ad, journal);
  ad->Show(); // not loaded: nothing happens
  // Gives a stray callback time to arrive before the journal is checked for being empty.
  Settle();
  EXPECT_EQ(network.FullScreenCreative(), nullptr);
  EXPECT_TRUE(journal.Entries().empty());

  ad->LoadAd({});
  StepUntil([&] { return ad->IsLoaded(); });
  // The creative is on screen and the load is used up by the time Show returns, with no frame in
  // between.
  ad->Show();
  ASSERT_NE(network.FullScreenCreative(), nullptr);
  EXPECT_FALSE(ad->IsLoaded()) << "an interstitial is shown once";
  GameObject* badge = world.Find("TestAd Interstitial/Card/Header/Badge/Label");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->GetComponent<Text>()->GetText(), "Test ad");
  // The button does not exist until the 0.2 s countdown is over; it is not merely disabled.
  Button* close = Find("TestAd Interstitial/Card/Close");
  EXPECT_EQ(close, nullptr) << "the close control waits for the countdown";

  // Nobody presses the control here: autoCloseSeconds dismisses the ad.
  StepUntil([&] { return journal.Has("closed"); });
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"loaded", "opening", "closed"}));
  EXPECT_EQ(network.FullScreenCreative(), nullptr);
  // The creative's object leaves the world a frame later than FullScreenCreative stops reporting
  // it.
  Step();
  EXPECT_EQ(world.Find("TestAd Interstitial"), nullptr);
  // Showing the spent ad again does nothing without a new LoadAd.
  ad->Show();
  Settle();
  EXPECT_EQ(network.FullScreenCreative(), nullptr);
}

TEST_F(TestAdNetworkTest, ThePlayerClosesAFullScreenAdWithItsCloseControl) {
  MainThreadExecutor otherExecutor;
  TestAdConfig config = Config();
  config.autoCloseSeconds = 0.0f; // a windowed run: only the player closes it
  TestAdNetwork windowed(world, otherExecutor, config);
  // Added to the world so that plain Step calls drive it. It is a local that dies before the world
  // does, so the test must remove it again at the end.
  world.AddSystem(windowed, SystemRank::Services);
  Journal journal;
  auto ad = windowed.CreateInterstitialAd(kUnit);
  Watch(*ad, journal);
  ad->LoadAd({});
  StepUntil([&] { return ad->IsLoaded(); });
  ad->Show();
  StepUntil([&] { return Find("TestAd Interstitial/Card/Close") != nullptr; });
  // Twenty frames of 0.02 s make 0.4 s, longer than the 0.3 s after which the fixture's own
  // configuration would have closed it.
  Step(20);
  EXPECT_NE(windowed.FullScreenCreative(), nullptr) << "it waits for the player";
  // Invoking onClick stands in for a press, so the test needs no pointer position or layout.
  Find("TestAd Interstitial/Card/Close")->onClick.Invoke();
  StepUntil([&] { return journal.Has("closed"); });
  EXPECT_EQ(windowed.FullScreenCreative(), nullptr);
  world.RemoveSystem(windowed);
}

TEST_F(TestAdNetworkTest, ARewardedAdGrantsItsRewardBeforeClosingAndFailsToShowWhenNotLoaded) {
  Journal journal;
  auto ad = network.CreateRewardedAd("ca-app-pub-3940256099942544/5224354917");
  Watch(*ad, journal);
  // Watch covers the events the ad types share; failing to show and earning a reward are
  // subscribed to here.
  ad->OnAdFailedToShow.Subscribe([&](const AdError& e) { journal.Note("failed to show: " + e.GetMessage()); });
  ad->OnUserEarnedReward.Subscribe(
      [&](const AdReward& r) { journal.Note(fmt::format("reward {} {}", r.amount, r.type)); });
  // Unlike an interstitial, which ignores Show when not loaded, a rewarded ad reports it with an
  // error.
  ad->Show();
  Settle();
  EXPECT_EQ(journal.Entries(), std::vector<std::string>{"failed to show: The ad is not ready to be shown."});
  ad->LoadAd({});
  StepUntil([&] { return ad->IsLoaded(); });
  ad->Show();
  ASSERT_NE(world.Find("TestAd Rewarded"), nullptr);
  // The full journal fixes the order: the reward must be reported after opening and before
  // closing, so a handler for the close can already rely on it.
  StepUntil([&] { return journal.Has("closed"); });
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"failed to show: The ad is not ready to be shown.", "loaded",
                                                         "opening", "reward 10 coins", "closed"}));
}

TEST_F(TestAdNetworkTest, AnAppOpenAdIsHandedOverPresentsOncePaysAndIsDismissed) {
  std::shared_ptr<AppOpenAd> ad;
  std::optional<AdError> loadError;
  // The handler writes `ad` and `loadError` on the network thread and sets this flag last. Reading
  // them after the flag is seen as true is what makes plain variables sufficient.
  std::atomic<bool> answered = false;
  network.LoadAppOpenAd("", ScreenOrientation::LandscapeLeft, {}, [&](auto loaded, auto error) {
    ad = loaded;
    loadError = error;
    answered = true;
  });
  StepUntil([&] { return answered.load(); });
  EXPECT_EQ(ad, nullptr);
  ASSERT_TRUE(loadError);
  EXPECT_EQ(loadError->GetMessage(), "Invalid request: the ad unit id is empty.");

  // Cleared before the second load, or the wait below would end at once on the first answer.
  answered = false;
  network.LoadAppOpenAd("ca-app-pub-3940256099942544/9257395921", ScreenOrientation::LandscapeLeft, {},
                        [&](auto loaded, auto error) {
                          ad = loaded;
                          loadError = error;
                          answered = true;
                        });
  StepUntil([&] { return answered.load(); });
  ASSERT_NE(ad, nullptr);
  EXPECT_FALSE(loadError);
  Journal journal;
  ad->OnAdDidPresentFullScreenContent.Subscribe([&] { journal.Note("presented"); });
  ad->OnAdDidRecordImpression.Subscribe([&] { journal.Note("impression"); });
  ad->OnPaidEvent.Subscribe(
      [&](const AdValue& v) { journal.Note(fmt::format("paid {} {}", v.currencyCode, v.value)); });
  ad->OnAdDidDismissFullScreenContent.Subscribe([&] { journal.Note("dismissed"); });
  ad->OnAdFailedToPresentFullScreenContent.Subscribe(
      [&](const AdError& e) { journal.Note("failed to present: " + e.GetMessage()); });

  // Another full-screen ad on screen: the app-open ad cannot present over it.
  auto interstitial = network.CreateInterstitialAd(kUnit);
  interstitial->LoadAd({});
  StepUntil([&] { return interstitial->IsLoaded(); });
  interstitial->Show();
  // The interstitial holds the screen, so this attempt fails. It does not use up the ad: once the
  // interstitial has closed itself, the next Show succeeds.
  ad->Show();
  StepUntil([&] { return network.FullScreenCreative() == nullptr; });
  ad->Show();
  ASSERT_NE(world.Find("TestAd AppOpen"), nullptr);
  StepUntil([&] { return journal.Has("dismissed"); });
  // An app-open ad presents once; a second attempt is answered with an error and leaves the screen
  // empty.
  ad->Show();
  Settle();
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"failed to present: Another ad is already on screen.",
                                                         "presented", "impression", "paid USD 12000", "dismissed",
                                                         "failed to present: The ad has already been shown."}));
}

TEST_F(TestAdNetworkTest, BannersShowWhenLoadedHideShowAndReportTaps) {
  Journal journal;
  auto banner = network.CreateBannerView("ca-app-pub-3940256099942544/6300978111", AdSize::Banner(), AdPosition::Top);
  Watch(*banner, journal);
  banner->LoadAd({});
  // LoadAd alone brings the banner up, with no call to Show; it is still invisible here because
  // the result has yet to come.
  EXPECT_FALSE(banner->IsVisible());
  StepUntil([&] { return banner->IsVisible(); });
  EXPECT_EQ(network.VisibleBanners(), 1u);
  ASSERT_NE(world.Find("TestAd Banner/Strip/Badge"), nullptr);
  // Hiding keeps the loaded ad, so the Show that follows makes it visible at once without another
  // LoadAd.
  banner->Hide();
  EXPECT_FALSE(banner->IsVisible());
  EXPECT_EQ(world.Find("TestAd Banner"), nullptr) << "hidden: the strip is inactive";
  banner->Show();
  EXPECT_TRUE(banner->IsVisible());
  Find("TestAd Banner/Strip")->onClick.Invoke();
  Step(); // the network sees the tap in its frame
  Settle();
  // The strip is removed in the next frame, hence the Step before the checks.
  banner->Destroy();
  Step();
  EXPECT_EQ(network.VisibleBanners(), 0u);
  EXPECT_EQ(world.Find("TestAd Banner"), nullptr);
  // The single tap accounts for "opening" and "closed"; hiding, showing and destroying report
  // nothing.
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"loaded", "opening", "closed"}));

  // Hidden while it loads: it stays hidden when the load arrives.
  auto panel = network.CreateBannerView(kUnit, AdSize::MediumRectangle(), AdPosition::BottomLeft);
  panel->LoadAd({});
  panel->Hide();
  Settle();
  EXPECT_FALSE(panel->IsVisible());
}

TEST_F(TestAdNetworkTest, InitialisesOnItsThreadAndTheInspectorReportsAndCloses) {
  std::optional<AdError> inspectorResult;
  std::atomic<int> inspectorCalls = 0;
  // Writes the result before raising the counter, so a test that has seen the new count may read
  // the result.
  auto onClose = [&](std::optional<AdError> error) {
    inspectorResult = error;
    ++inspectorCalls;
  };
  // Called before Initialize, so the inspector answers with an error that mentions initialisation.
  network.OpenAdInspector(onClose);
  StepUntil([&] { return inspectorCalls == 1; });
  ASSERT_TRUE(inspectorResult);
  EXPECT_NE(inspectorResult->GetMessage().find("initialised"), std::string::npos);

  network.SetiOSAppPauseOnBackground(true);
  network.SetRequestConfiguration(RequestConfiguration::Builder()
                                      .SetTagForChildDirectedTreatment(TagForChildDirectedTreatment::Unspecified)
                                      .SetTestDeviceIds({"SIMULATOR"})
                                      .Build());
  EXPECT_EQ(network.GetRequestConfiguration().TestDeviceIds(), std::vector<std::string>{"SIMULATOR"});
  std::atomic<bool> initialised = false;
  std::thread::id initThread;
  network.Initialize([&](const InitializationStatus& status) {
    initThread = std::this_thread::get_id();
    // Set once the status lists at least one adapter; an empty list would leave the wait to time
    // out.
    initialised = !status.adapters.empty();
  });
  StepUntil([&] { return initialised.load(); });
  EXPECT_EQ(initThread, network.NetworkThread());
  // The returned handle is dropped at the end of this statement, yet the report below still lists
  // the unit as loaded.
  network.CreateInterstitialAd(kUnit)->LoadAd({});
  Settle();
  network.OpenAdInspector(onClose);
  GameObject* report = world.Find("TestAd Inspector/Card/Report");
  ASSERT_NE(report, nullptr);
  const std::string text = report->GetComponent<Text>()->GetText();
  EXPECT_NE(text.find("test devices: SIMULATOR"), std::string::npos) << text;
  EXPECT_NE(text.find("Interstitial " + std::string(kUnit) + ": loaded"), std::string::npos) << text;
  Find("TestAd Inspector/Card/Close")->onClick.Invoke();
  StepUntil([&] { return inspectorCalls == 2; });
  // An empty error means a normal close. It also shows that the second call replaced the error
  // left by the first.
  EXPECT_FALSE(inspectorResult);
}

TEST_F(TestAdNetworkTest, TheExecutorRunsActionsInOrderAndSurvivesAFailingOne) {
  std::vector<int> order;
  executor.Post([&] { order.push_back(1); });
  // The exception must be caught and logged inside the drain, or action 2 behind it would not run
  // and the error would escape from Step.
  executor.Post([] { throw std::runtime_error("boom"); });
  executor.Post([&] {
    order.push_back(2);
    executor.Post([&] { order.push_back(3); }); // posted while draining: next frame
  });
  Step();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
  // Work posted during a drain waits one frame, so an action that keeps posting itself cannot hold
  // up a single frame forever.
  Step();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace tq
