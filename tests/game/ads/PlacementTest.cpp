/*
 * Takes the ad placement components through opening and closing screens, with the real overlay
 * templates and a dialog backend that records instead of showing. A test typically sets integer
 * preferences, builds a scene, runs its creation steps with RunLevel and advances it with Step.
 * Results are read back from the preferences, from objects found by name, from the ad service and
 * from the recorded dialogs. The preferences are the state the components share, so a test sets
 * them before it creates or switches the object that reacts to them.
 */
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneLoader.h"
#include "engine/platform/NativeDialogs.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/RecordingDialogBackend.h"
#include "engine/platform/Screen.h"
#include "engine/services/BannerView.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdmobScript.h"
#include "game/ads/AdsScene.h"
#include "game/ads/DOYU.h"
#include "game/ads/HideBanner.h"
#include "game/ads/MainMenuIH.h"
#include "game/ads/NativeAdsController.h"
#include "game/ads/NutralBuild.h"
#include "game/ads/PopupView.h"
#include "tests/game/ads/AdsFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

using tq::PlayerPrefs;

// The placement components with the game's own overlay templates.
class PlacementTest : public AdsFixture {
protected:
  // The content root has to be set before a test instantiates an overlay such as Ban. The network
  // counts as reachable unless a test overrides it, which keeps the no-internet notice out of the
  // dialogs that other tests count.
  PlacementTest() : dialogs(backend) {
    tq::Resources::SetContentRoot(TORQWAY_SOURCE_DIR "/content");
    world.AddSystem(dialogs, tq::SystemRank::Services);
    world.Provide(reachability);
    reachability.SetOverride(tq::NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  // The world has to let go of the dialog system here, because the members below are destroyed as
  // soon as this body has run.
  ~PlacementTest() override { world.RemoveSystem(dialogs); }

  tq::GameObject* Find(std::string_view name) { return world.Find(name); }
  tq::GameObject* Child(std::string_view name, std::size_t index) { return AdsScene::Child(Find(name), index); }
  // RunLevel covers only the creation steps. The extra step lets the menu start as well, so a test
  // can look up the overlays as soon as this returns.
  MainMenuIH& StartMenu() {
    MainMenuIH& menu = NewSceneObject<MainMenuIH>("InHouse");
    RunLevel();
    Step();
    return menu;
  }

  // Declared before dialogs, which is constructed with it. Members are destroyed in reverse order,
  // so the backend outlives the system that refers to it.
  tq::RecordingDialogBackend backend;
  tq::NativeDialogs dialogs;
  tq::Reachability reachability;
};

TEST_F(PlacementTest, TheMainMenuMakesTheServiceAndTheOverlays) {
  struct Case {
    int family, amazon, banner;
    bool inHouse, adc, inHouseBanner;
  };
  // A plain, a family and an Amazon build. The family row loses Inhouse_Ads and Big but keeps the
  // first child of Ban on; the Amazon row gains AdC and, with banner 1, has that child off.
  const Case cases[] = {{0, 0, 0, true, false, true}, {1, 0, 0, false, false, true}, {0, 1, 1, true, true, false}};
  for (const Case& c : cases) {
    PlayerPrefs::SetInt("IsFamily", c.family);
    PlayerPrefs::SetInt("AmazonAds", c.amazon);
    PlayerPrefs::SetInt("banner", c.banner);
    NewScene("Menu");
    StartMenu();
    const std::string which = "family " + std::to_string(c.family) + " amazon " + std::to_string(c.amazon);
    ASSERT_NE(AdmobScript::instance.Get(), nullptr) << which;
    ASSERT_NE(Find("Ban(Clone)"), nullptr) << which;
    EXPECT_EQ(Find("Inhouse_Ads(Clone)") != nullptr, c.inHouse) << which;
    EXPECT_EQ(Find("Big(Clone)") != nullptr, c.inHouse) << which;
    EXPECT_EQ(Find("AdC(Clone)") != nullptr, c.adc) << which;
    if (c.inHouse) {
      EXPECT_FALSE(Child("2", 0)->ActiveSelf());
      EXPECT_FALSE(Child("2", 1)->ActiveSelf());
      EXPECT_TRUE(Child("2", 2)->ActiveSelf()) << "the in-house panel stands in for the panel banner";
    }
    EXPECT_EQ(Child("Ban(Clone)", 0)->ActiveSelf(), c.inHouseBanner) << which;
    // Clears the persistent objects too, so the lookups by name in the next row can find only what
    // that row made.
    world.DestroyAll();
  }
}

TEST_F(PlacementTest, LeavingTheMenuHidesThePanelsShowsTheBigItemAndAsksForABanner) {
  PlayerPrefs::SetInt("banner", 0);
  MainMenuIH& menu = StartMenu();
  // No step follows before the checks, so hiding the panels, showing the item and deciding about
  // the banner must all happen within this call.
  menu.GetGameObject().SetActive(false);
  EXPECT_EQ(PlayerPrefs::GetInt("POP"), 1);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(Child("2", i)->ActiveSelf()) << i;
  tq::GameObject* bigItem = AdsScene::Child(AdsScene::Child(Child("Big(Clone)", 0), 0), 0);
  ASSERT_NE(bigItem, nullptr);
  EXPECT_TRUE(bigItem->ActiveSelf());
  EXPECT_FALSE(Child("Ban(Clone)", 0)->ActiveSelf());
  EXPECT_EQ(AdmobScript::instance.Get()->bannerView, nullptr) << "banner 0: no network banner";

  // The same menu is opened and closed again to show that the preference is not remembered from
  // the first time: 0 gave no network banner, 1 now gives one of smart size.
  PlayerPrefs::SetInt("banner", 1);
  menu.GetGameObject().SetActive(true);
  menu.GetGameObject().SetActive(false);
  ASSERT_NE(AdmobScript::instance.Get()->bannerView, nullptr);
  EXPECT_EQ(AdmobScript::instance.Get()->bannerView->Size(), tq::AdSize::SmartBanner());
}

TEST_F(PlacementTest, TheBannerOverlayLaysItselfOutOnceForTheBannerKind) {
  struct Case {
    int banner;
    int width, height;
    float dpi;
    bool keepsBanner;
    float height_scale;
  };
  // Banner 2 keeps the second child, so its height_scale of 0 is never compared. The other rows
  // keep the first child at a width scale of 2.3. A 1280 by 720 screen at 320 dpi gives the height
  // 0.45 for banner 0 and 1 alike, and 2048 by 1536 at 264 dpi gives 0.75.
  const Case cases[] = {{2, 1280, 720, 320.0f, false, 0},
                        {0, 1280, 720, 320.0f, true, 0.45f},
                        {1, 1280, 720, 320.0f, true, 0.45f},
                        {0, 2048, 1536, 264.0f, true, 0.75f}};
  for (const Case& c : cases) {
    tq::Screen::Set(c.width, c.height, c.dpi);
    PlayerPrefs::SetInt("banner", c.banner);
    NewScene("Menu");
    RunLevel();
    tq::GameObject* ban = tq::SceneLoader::Instantiate("Ban");
    ASSERT_NE(ban, nullptr);
    // Both children are noted before the steps because the layout removes one of them. Afterwards
    // only the pointer that matches the remaining child may be dereferenced.
    tq::GameObject* banner = AdsScene::Child(ban, 0);
    tq::GameObject* second = AdsScene::Child(ban, 1);
    Step(2);
    EXPECT_EQ(PlayerPrefs::GetInt("update"), 1);
    ASSERT_EQ(ban->Children().size(), 1u) << "banner " << c.banner;
    if (c.keepsBanner) {
      EXPECT_EQ(ban->Children()[0].get(), banner);
      EXPECT_EQ(banner->GetTransform().LocalScale(), glm::vec3(2.3f, c.height_scale, 1.0f)) << "banner " << c.banner;
    } else {
      EXPECT_EQ(ban->Children()[0].get(), second);
    }
    world.DestroyAll();
  }
}

TEST_F(PlacementTest, ASecondBannerOverlayDestroysItself) {
  RunLevel();
  tq::GameObject* first = tq::SceneLoader::Instantiate("Ban");
  // The first overlay needs this step to become the instance before the second arrives. The two
  // steps after that give the second time to go.
  Step();
  tq::SceneLoader::Instantiate("Ban");
  Step(2);
  EXPECT_EQ(DOYU::instance.Get(), first->GetComponent<DOYU>());
  int copies = 0;
  // An overlay may live in either scene, so both are searched. Counting roots matters, as a lookup
  // by name would look the same with one copy or two.
  for (const tq::Scene* scene : {&world.ActiveScene(), &world.PersistentScene()})
    for (const auto& root : scene->Roots()) copies += root->Name() == "Ban(Clone)";
  EXPECT_EQ(copies, 1);
}

TEST_F(PlacementTest, APanelBeforeTheMenuWasLeftLeavesTheOverlayButRequestsThePanelBanner) {
  PlayerPrefs::SetInt("banner", 0);
  PlayerPrefs::SetInt("POP", 0);
  AddService();
  RunLevel();
  Step();
  tq::GameObject* ban = tq::SceneLoader::Instantiate("Ban");
  // 5 is a marker: the controller uses 2 when the panel opens and -10 when it closes, so reading 5
  // again shows that the canvas was left alone.
  ban->GetComponent<tq::Canvas>()->SetSortingOrder(5);
  tq::GameObject& panel = ActiveScene().CreateObject("Panel");
  // The object is inactive while the component is added, so its enabling code first runs at
  // SetActive(true).
  panel.SetActive(false);
  panel.AddComponent<NativeAdsController>();
  panel.SetActive(true);
  EXPECT_EQ(PlayerPrefs::GetInt("PBFO"), 1);
  EXPECT_NE(AdmobScript::instance.Get()->NativebannerView, nullptr);
  EXPECT_EQ(ban->GetComponent<tq::Canvas>()->sortingOrder, 5);
  EXPECT_FALSE(ban->Children()[0]->ActiveSelf());

  panel.SetActive(false);
  // With POP at 1 the same panel now brings the overlay forward on opening and pushes it back on
  // closing, which also resets PBFO to 0.
  PlayerPrefs::SetInt("POP", 1);
  panel.SetActive(true);
  EXPECT_EQ(ban->GetComponent<tq::Canvas>()->sortingOrder, 2);
  EXPECT_TRUE(ban->Children()[0]->ActiveSelf());
  panel.SetActive(false);
  EXPECT_EQ(ban->GetComponent<tq::Canvas>()->sortingOrder, -10);
  EXPECT_FALSE(ban->Children()[0]->ActiveSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("PBFO"), 0);
}

TEST_F(PlacementTest, AHidingScreenHidesTheBannerAndAsksForANewOneWhenItCloses) {
  PlayerPrefs::SetInt("banner", 2);
  AdmobScript& service = AddService();
  RunLevel();
  Step();
  service.RequestBanner();
  StepUntil([&] { return network.VisibleBanners() == 1; }, "the banner shows");
  // Keeps the first banner at hand, so that it can be asked for its visibility and compared once
  // the service holds another.
  auto first = service.bannerView;
  tq::GameObject& screen = ActiveScene().CreateObject("Shop");
  screen.SetActive(false);
  screen.AddComponent<HideBanner>();
  screen.SetActive(true);
  EXPECT_FALSE(first->IsVisible());
  screen.SetActive(false);
  EXPECT_NE(service.bannerView, first);
  StepUntil([&] { return network.VisibleBanners() >= 1; }, "a new banner shows");
}

TEST_F(PlacementTest, TheNeutralBuildTurnsThePromotionsOffForTheRun) {
  PlayerPrefs::SetInt("IsFamily", 0);
  PlayerPrefs::SetInt("POP", 1);
  PlayerPrefs::SetInt("banner", 1);
  MainMenuIH& menu = StartMenu();
  tq::GameObject& neutral = ActiveScene().CreateObject("Neutral");
  neutral.AddComponent<NutralBuild>();
  // The component is switched off right after it was added, and the overlays are looked up only
  // after a further step, when their removal has taken effect.
  neutral.SetActive(false);
  Step();
  EXPECT_EQ(PlayerPrefs::GetInt("IsFamily"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("MGRU"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("banner"), 0);
  EXPECT_EQ(Find("Big(Clone)"), nullptr);
  EXPECT_EQ(Find("Ban(Clone)"), nullptr);
  EXPECT_EQ(Find("Inhouse_Ads(Clone)"), nullptr);
  (void)menu;

  // The preferences outlive the objects, so a fresh menu and popup in a new scene must still find
  // the promotions off.
  world.DestroyAll();
  NewScene("Menu");
  NewSceneObject<MainMenuIH>("InHouse");
  NewSceneObject<PopupView>("Popup");
  RunLevel();
  Step(150); // past the prompt's 2 s
  EXPECT_EQ(Find("Big(Clone)"), nullptr);
  EXPECT_EQ(Find("Inhouse_Ads(Clone)"), nullptr);
  EXPECT_TRUE(backend.Shown().empty()) << "no rating prompt";
}

TEST_F(PlacementTest, TheRatingPromptComesTwoSecondsInOnceTheMenuWasLeft) {
  PlayerPrefs::SetInt("POP", 1);
  PlayerPrefs::SetInt("MGRU", 0);
  settings.Override("Package", "com.torqway.workshop");
  NewSceneObject<PopupView>("Popup");
  RunLevel();
  // A step is 0.02 s: 90 steps are 1.8 s, too early for the prompt, and 20 more make 2.2 s, just
  // past it.
  Step(90);
  EXPECT_TRUE(backend.Shown().empty());
  Step(20);
  ASSERT_EQ(backend.Shown().size(), 1u);
  EXPECT_EQ(backend.Shown()[0].kind, tq::DialogKind::Rate);
  EXPECT_EQ(backend.Shown()[0].title, "Like this game?");
  EXPECT_EQ(backend.Shown()[0].message, "Please take a moment to rate it. Thanks for your support!");
  EXPECT_EQ(backend.Shown()[0].link, "https://play.google.com/store/apps/details?id=com.torqway.workshop");
}

TEST_F(PlacementTest, TheNoInternetNoticeShowsOncePerRun) {
  reachability.SetOverride(tq::NetworkReachability::NotReachable);
  NewSceneObject<PopupView>("Popup");
  RunLevel();
  Step(3);
  // The second popup is a new object in a new scene, so the memory of having shown the notice
  // cannot sit in the component itself.
  world.DestroyAll();
  NewScene("Menu");
  NewSceneObject<PopupView>("Popup");
  RunLevel();
  Step(3);
  ASSERT_EQ(backend.Shown().size(), 1u);
  EXPECT_EQ(backend.Shown()[0].title, "No Internet!");
  EXPECT_EQ(backend.Shown()[0].message, "Please connect to internet and try again.");
  EXPECT_FALSE(PopupView::internet());
  EXPECT_EQ(LogCount("Ok button Clicked"), 1);
}

} // namespace
} // namespace game_test
