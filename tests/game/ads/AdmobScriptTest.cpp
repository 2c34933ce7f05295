/*
 * Runs the ad service against a simulated ad network, plus a table test of the phone or tablet
 * rule that its banner sizes depend on. A service test calls StartService, sets preferences or the
 * screen, calls a request or show method, then steps frames until the network's answer has worked
 * its way back. Results are read from the service's ad slots, the creatives on screen, PlayerPrefs
 * and log lines. Settings overrides come before StartService, because startup already sends the
 * first requests.
 */
#include "game/ads/AdmobScript.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/services/BannerView.h"
#include "engine/services/InterstitialAd.h"
#include "engine/services/TestAdCreative.h"
#include "game/ads/DeviceTypeChecker.h"
#include "tests/game/ads/AdsFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

using tq::PlayerPrefs;

class AdmobScriptTest : public AdsFixture {
protected:
  // Adds the service while the scene is still being built, then runs the level and one frame. On
  // return the first interstitial and app-open requests are under way but not loaded, so tests may
  // dereference interstitialAd at once and must wait before showing it.
  AdmobScript& StartService() {
    AdmobScript& service = AddService();
    RunLevel();
    Step();
    return service;
  }
  // True for a full-screen creative of either kind. A test that cares which one is up reads Kind()
  // as well.
  bool FullScreenShown() const { return network.FullScreenCreative() != nullptr; }
};

TEST(DeviceTypeCheckerTest, ClassifiesByAspectAndDiagonal) {
  struct Case {
    int width, height;
    float dpi;
    ENUM_Device_Type expected;
  };
  // The rows pin both halves of the rule. 2340x1080 at 50 dpi has a diagonal of about 51 inches,
  // yet its aspect of about 2.17 keeps it a phone. 1280x800 at 213 dpi and 1280x720 at 320 dpi are
  // decided by size instead. The 0x0 row has no ratio to divide out and must still give an answer.
  const Case cases[] = {
      {2048, 1536, 264.0f, ENUM_Device_Type::Tablet}, // ratio 1, 9.7 inches
      {2340, 1080, 400.0f, ENUM_Device_Type::Phone},  // ratio 2 at any density
      {2340, 1080, 50.0f, ENUM_Device_Type::Phone},   {1280, 800, 213.0f, ENUM_Device_Type::Tablet}, // 7.1 inches
      {1280, 720, 320.0f, ENUM_Device_Type::Phone},                                                  // 4.6 inches
      {720, 1280, 320.0f, ENUM_Device_Type::Phone}, // portrait the same
      {0, 0, 96.0f, ENUM_Device_Type::Phone},       // no screen yet: smallest class
  };
  for (const Case& c : cases)
    EXPECT_EQ(DeviceTypeChecker::Classify(c.width, c.height, c.dpi), c.expected)
        << c.width << "x" << c.height << " at " << c.dpi;
}

TEST_F(AdmobScriptTest, TopBannerKindFollowsThePreferenceAndTheDevice) {
  struct Case {
    int banner;
    int width, height;
    float dpi;
    bool created;
    tq::AdSize size;
  };
  // Kind 1 is the smart banner on both devices, kind 2 depends on the device, and other values
  // create nothing. `size` is not read in the rows where `created` is false.
  const Case cases[] = {
      {1, 1280, 720, 320.0f, true, tq::AdSize::SmartBanner()},
      {1, 2048, 1536, 264.0f, true, tq::AdSize::SmartBanner()},
      {2, 2048, 1536, 264.0f, true, tq::AdSize::FullBanner()},
      {2, 1280, 720, 320.0f, true, tq::AdSize::Banner()},
      {0, 1280, 720, 320.0f, false, {}},
      {7, 1280, 720, 320.0f, false, {}},
  };
  AdmobScript& service = StartService();
  for (const Case& c : cases) {
    // A held banner survives an unknown kind, so without this reset the rows for 0 and 7 would
    // still find the banner of the row before.
    service.bannerView.reset();
    // Screen and preference are set before the request because the size is chosen during that
    // call.
    tq::Screen::Set(c.width, c.height, c.dpi);
    PlayerPrefs::SetInt("banner", c.banner);
    service.RequestBanner();
    ASSERT_EQ(service.bannerView != nullptr, c.created) << "banner " << c.banner;
    if (!c.created) continue;
    EXPECT_EQ(service.bannerView->Size(), c.size) << "banner " << c.banner << " on " << c.width;
    EXPECT_EQ(service.bannerView->Position(), tq::AdPosition::Top);
    EXPECT_EQ(service.bannerView->AdUnitId(), "ca-app-pub-3940256099942544/6300978111");
  }
}

// Kind 0 makes no new banner, but the request still goes on with the one in the slot. The equal
// handle shows it was not replaced, the visible count that it still gets on screen.
TEST_F(AdmobScriptTest, AnUnknownKindReusesTheBannerHeld) {
  AdmobScript& service = StartService();
  PlayerPrefs::SetInt("banner", 2);
  service.RequestBanner();
  auto held = service.bannerView;
  PlayerPrefs::SetInt("banner", 0);
  service.RequestBanner();
  EXPECT_EQ(service.bannerView, held);
  StepUntil([&] { return network.VisibleBanners() == 1; }, "the reused banner shows");
}

// The fixture's screen is a phone, so the first request gives the rectangle. The second request
// looks at the screen again, and the slot then holds a 360x300 banner in the same corner.
TEST_F(AdmobScriptTest, PanelBannerIsAMediumRectangleOnAPhoneAndLargerOnATablet) {
  AdmobScript& service = StartService();
  service.RequestPanelBanner();
  EXPECT_EQ(service.NativebannerView->Size(), tq::AdSize::MediumRectangle());
  EXPECT_EQ(service.NativebannerView->Position(), tq::AdPosition::BottomLeft);
  tq::Screen::Set(2048, 1536, 264.0f);
  service.RequestPanelBanner();
  EXPECT_EQ(service.NativebannerView->Size(), tq::AdSize::Custom(360, 300));
  EXPECT_EQ(service.NativebannerView->Position(), tq::AdPosition::BottomLeft);
}

TEST_F(AdmobScriptTest, ShowingALoadedInterstitialOpensTheTwoSecondWindow) {
  AdmobScript& service = StartService();
  StepUntil([&] { return service.interstitialAd->IsLoaded(); }, "the first interstitial loads");
  // Kept before the call, because showInterstitial puts a new request into the slot straight away.
  auto shown = service.interstitialAd;
  service.showInterstitial();
  EXPECT_EQ(PlayerPrefs::GetInt("AppIsOpen"), 1);
  EXPECT_NE(service.interstitialAd, shown) << "the next one is requested at once";
  StepUntil([&] { return FullScreenShown(); }, "the creative appears");
  EXPECT_EQ(network.FullScreenCreative()->Kind(), tq::TestAdKind::Interstitial);
  Step(50, 0.02f); // 1 s: still inside the window
  EXPECT_EQ(PlayerPrefs::GetInt("AppIsOpen"), 1);
  // 55 more frames of 0.02 s add 1.1 s, so at least 2.1 s have passed since the show and the flag
  // must be down.
  Step(55, 0.02f);
  EXPECT_EQ(PlayerPrefs::GetInt("AppIsOpen"), 0);
}

TEST_F(AdmobScriptTest, ResumingInsideTheInterstitialWindowShowsNoAppOpenAd) {
  AdmobScript& service = StartService();
  StepUntil([&] { return service.interstitialAd->IsLoaded() && service.IsAdAvailable(); }, "both load");
  service.showInterstitial();
  // No creative on screen is also true before the interstitial appears, so the network must have
  // no work left either.
  StepUntil([&] { return !FullScreenShown() && network.PendingWork() == 0; }, "the interstitial closes");
  // The rest means something only while the window is open: the ad has to close in under two
  // seconds for the resume to fall inside it.
  ASSERT_EQ(PlayerPrefs::GetInt("AppIsOpen"), 1);
  world.SetApplicationPaused(true);
  world.SetApplicationPaused(false);
  Step(3);
  EXPECT_FALSE(FullScreenShown());
  EXPECT_TRUE(service.IsAdAvailable()) << "the app-open ad is kept for a later resume";
}

// Showing an ad that is not loaded swaps in a fresh request and leaves AppIsOpen at 0. The extra
// frames would reveal a show that was merely delayed.
TEST_F(AdmobScriptTest, ShowingBeforeAnythingLoadedOnlyStartsALoad) {
  AdmobScript& service = StartService();
  auto first = service.interstitialAd;
  ASSERT_FALSE(first->IsLoaded());
  service.showInterstitial();
  EXPECT_NE(service.interstitialAd, first);
  EXPECT_EQ(PlayerPrefs::GetInt("AppIsOpen"), 0);
  Step(10);
  EXPECT_FALSE(FullScreenShown());
}

TEST_F(AdmobScriptTest, AnAppOpenAdShowsOncePerResumeAndIsReplacedAfterDismissal) {
  AdmobScript& service = StartService();
  StepUntil([&] { return service.IsAdAvailable(); }, "the app-open ad loads");
  auto held = service.AppIsOpenAd;
  world.SetApplicationPaused(true);
  world.SetApplicationPaused(false);
  StepUntil([&] { return AdmobScript::isShowingAd(); }, "it is presented");
  EXPECT_EQ(LogCount("Displayed app open ad"), 1);
  world.SetApplicationPaused(true);
  world.SetApplicationPaused(false); // a second resume while it is on screen
  Step(2);
  // Counts the network's Show lines, since a second call on the same ad might not be visible as a
  // second creative.
  EXPECT_EQ(NetworkLines("app-open ca-app-pub-3940256099942544/9257395921 Show"), 1) << "shown once";
  StepUntil([&] { return !AdmobScript::isShowingAd(); }, "it closes itself");
  EXPECT_EQ(LogCount("Closed app open ad"), 1);
  StepUntil([&] { return service.IsAdAvailable(); }, "a new one loads");
  // Availability alone would also hold for the old ad; the differing handle proves the
  // replacement.
  EXPECT_NE(service.AppIsOpenAd, held);
}

TEST_F(AdmobScriptTest, AFailedPresentationIsLoggedEmptiesTheSlotAndLoadsAgain) {
  AdmobScript& service = StartService();
  StepUntil([&] { return service.IsAdAvailable() && service.interstitialAd->IsLoaded(); }, "both load");
  service.showInterstitial(); // on screen: the app-open ad cannot be presented over it
  StepUntil([&] { return FullScreenShown(); }, "the interstitial is on screen");
  // Startup has already logged a load, so the check below compares against this count.
  const int loadsBefore = NetworkLines("LoadAppOpenAd");
  service.ShowAdIfAvailable();
  StepUntil([&] { return log.Contains("Failed to present the ad (reason: "); }, "the failure is reported");
  EXPECT_FALSE(AdmobScript::isShowingAd());
  EXPECT_EQ(NetworkLines("LoadAppOpenAd"), loadsBefore + 1);
  StepUntil([&] { return service.IsAdAvailable(); }, "a new one loads");
}

TEST_F(AdmobScriptTest, AFailedAppOpenLoadIsLoggedAndLeavesTheSlotEmpty) {
  // Has to replace the fixture's id before StartService, which sends the app-open request.
  settings.Override("AdmobAOId", "");
  AdmobScript& service = StartService();
  StepUntil([&] { return log.Contains("Failed to load the ad. (reason: "); }, "the failure is logged");
  EXPECT_FALSE(service.IsAdAvailable());
}

// The overlay is added before the request so the failure handler can find it. Child 0 is the
// in-house banner and must come on; child 1 must stay off.
TEST_F(AdmobScriptTest, AFailedTopBannerShowsTheInHouseBannerWhenTheOverlayIsThere) {
  settings.Override("AdmobBannerId", "");
  AdmobScript& service = StartService();
  tq::GameObject& overlay = AddBannerOverlay();
  PlayerPrefs::SetInt("banner", 2);
  service.RequestBanner();
  StepUntil([&] { return overlay.Children()[0]->ActiveSelf(); }, "the in-house banner takes the place");
  EXPECT_FALSE(overlay.Children()[1]->ActiveSelf());
  EXPECT_EQ(network.VisibleBanners(), 0u);
}

TEST_F(AdmobScriptTest, AFailedTopBannerWithoutTheOverlayOnlyHidesTheBanner) {
  settings.Override("AdmobBannerId", "");
  AdmobScript& service = StartService();
  PlayerPrefs::SetInt("banner", 1);
  service.RequestBanner();
  // Nothing visible marks the end of this failure, so the test waits until both the network and
  // the executor's queue are empty.
  StepUntil([&] { return network.PendingWork() == 0 && executor.Pending() == 0; }, "the failure is handled");
  Step(2);
  EXPECT_FALSE(log.Contains(tq::LogLevel::Error, "AdmobScript"));
  EXPECT_EQ(network.VisibleBanners(), 0u);
}

// PBFO decides whether the in-house panel may stand in: at 0 the failure changes nothing, at 1 the
// same failure switches the panel on, and NBHidee switches it off again.
TEST_F(AdmobScriptTest, AFailedPanelBannerShowsTheInHousePanelOnlyWhileAPanelIsOpen) {
  settings.Override("AdmobNativeBannerId", "");
  AdmobScript& service = StartService();
  tq::GameObject& inhouse = ActiveScene().CreateObject("Inhouse_Ads(Clone)");
  tq::GameObject& two = ActiveScene().CreateObject("2");
  two.GetTransform().SetParent(&inhouse.GetTransform());
  // Children keep their creation order, so index 2 below is Panel2. All start inactive, so an
  // active one was switched on by the service.
  for (int i = 0; i < 3; ++i) {
    tq::GameObject& panel = ActiveScene().CreateObject("Panel" + std::to_string(i));
    panel.GetTransform().SetParent(&two.GetTransform());
    panel.SetActive(false);
  }
  tq::GameObject& standIn = *two.Children()[2];
  PlayerPrefs::SetInt("PBFO", 0);
  service.RequestPanelBanner();
  StepUntil([&] { return network.PendingWork() == 0 && executor.Pending() == 0; }, "the failure is handled");
  Step(2);
  EXPECT_FALSE(standIn.ActiveSelf());
  PlayerPrefs::SetInt("PBFO", 1);
  service.RequestPanelBanner();
  StepUntil([&] { return standIn.ActiveSelf(); }, "the in-house panel stands in");
  service.NBHidee();
  EXPECT_FALSE(standIn.ActiveSelf());
}

TEST_F(AdmobScriptTest, ASecondServiceDestroysItselfAndTheFirstKeepsItsAds) {
  AdmobScript& first = StartService();
  StepUntil([&] { return first.interstitialAd->IsLoaded(); }, "the first loads");
  auto loaded = first.interstitialAd;
  // Carries the same object name as the first, so the lookups below tell the two apart by scene
  // and address.
  ActiveScene().CreateObject("Admob(Clone)").AddComponent<AdmobScript>();
  Step(2);
  EXPECT_EQ(AdmobScript::instance.Get(), &first);
  EXPECT_EQ(first.interstitialAd, loaded);
  EXPECT_EQ(ActiveScene().Find("Admob(Clone)"), nullptr)
      << "the copy is gone; the first lives on in the persistent scene";
  EXPECT_EQ(&first.GetGameObject(), world.PersistentScene().Find("Admob(Clone)"));
}

TEST_F(AdmobScriptTest, InterstitialAndRewardedRequestsCarryExactlyOneKeyword) {
  AdmobScript& service = StartService();
  service.RequestAndLoadRewardedAd();
  PlayerPrefs::SetInt("banner", 1);
  service.RequestBanner();
  Step();
  EXPECT_EQ(NetworkLines("interstitial ca-app-pub-3940256099942544/1033173712 LoadAd (keywords: kalto-admob-sample)"),
            1);
  // The fixture sets no rewarded unit id, so its place in the line is blank and two spaces remain.
  EXPECT_EQ(NetworkLines("rewarded  LoadAd (keywords: kalto-admob-sample)"), 1);
  EXPECT_EQ(NetworkLines("banner ca-app-pub-3940256099942544/6300978111 LoadAd (keywords: none)"), 1);
  EXPECT_EQ(NetworkLines("LoadAppOpenAd ca-app-pub-3940256099942544/9257395921 (orientation 2, keywords: none)"), 1);
}

TEST_F(AdmobScriptTest, TheRewardedAdFiresItsEventListsOnTheMainThread) {
  AdmobScript& service = StartService();
  int earned = 0, failedToShow = 0, failedToLoad = 0;
  // Listeners are attached before the first call so that no event can be missed.
  service.OnUserEarnedRewardEvent.AddListener([&] { ++earned; });
  service.OnAdFailedToShowEvent.AddListener([&] { ++failedToShow; });
  service.OnAdFailedToLoadEvent.AddListener([&] { ++failedToLoad; });
  service.ShowRewardBasedVideo(); // nothing held yet: only the first load starts
  StepUntil([&] { return failedToLoad == 1; }, "the empty rewarded unit fails to load");
  service.ShowRewardBasedVideo(); // shown without a load check
  StepUntil([&] { return failedToShow == 1; }, "showing an unloaded ad fails");
  EXPECT_EQ(earned, 0);
}

} // namespace
} // namespace game_test
