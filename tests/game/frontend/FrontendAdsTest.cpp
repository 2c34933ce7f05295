// The shipped front end with its advertising and analytics pieces in place: the splash writes
// the build flags and starts the senders, every front-end screen has both senders to report to,
// and the main menu's in-house promotions leave its buttons free.

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AddIds.h"
#include "game/ads/AdmobScript.h"
#include "game/analytics/FB_Analytics.h"
#include "game/analytics/GoogleAnalytics.h"
#include "game/analytics/GoogleAnalytics_Amazon.h"
#include "game/analytics/GoogleAnalytics_Android.h"
#include "tests/game/frontend/FrontendFixture.h"

#include <string>
#include <vector>

namespace game_test {
namespace {

class FrontendAdsTest : public FrontendFixture {};

TEST_F(FrontendAdsTest, TheSplashWritesTheBuildFlagsAndOnlyTheStoresOwnVariantKeepsItsTrackingId) {
  tq::PlayerPrefs::SetInt("banner", 0);
  tq::PlayerPrefs::SetInt("AmazonAds", 1);
  Start("Splash");
  Step(1, kDt);
  // A Google Play build with the smart banner, as the shipped flags say.
  EXPECT_EQ(Pref("banner"), 1);
  EXPECT_EQ(Pref("AmazonAds"), 0);
  EXPECT_EQ(Pref("IsFamily"), 0);
  EXPECT_EQ(Pref("disapleit"), 1);
  EXPECT_EQ(Pref("Show_Ads"), 1);

  ASSERT_NE(GoogleAnalytics::instance.Get(), nullptr);
  EXPECT_EQ(GoogleAnalytics::instance.Get()->propertyID, AddIds::propertyID());
  ASSERT_NE(GoogleAnalytics_Amazon::instance.Get(), nullptr);
  ASSERT_NE(GoogleAnalytics_Android::instance.Get(), nullptr);
  EXPECT_EQ(GoogleAnalytics_Amazon::instance.Get()->propertyID, "00-00000000-0");
  EXPECT_NE(GoogleAnalytics_Android::instance.Get()->propertyID, "00-00000000-0");
}

TEST_F(FrontendAdsTest, EveryFrontEndScreenHasBothSendersToReportTo) {
  for (const char* scene : {"Menu", "LevelSelection", "PlayerSelection"}) {
    SCOPED_TRACE(scene);
    Start(scene);
    EXPECT_NE(GoogleAnalytics::instance.Get(), nullptr);
    FB_Analytics* firebase = FB_Analytics::instance.Get();
    ASSERT_NE(firebase, nullptr);
    EXPECT_TRUE(firebase->GetGameObject().ActiveInHierarchy());
  }
}

TEST_F(FrontendAdsTest, TheMenuMakesTheAdServiceAndItsPromotionsClearOfEveryButton) {
  // No network banner: the in-house banner stands in at the top, beside the in-house card.
  tq::PlayerPrefs::SetInt("First", 1);
  tq::PlayerPrefs::SetInt("banner", 0);
  tq::PlayerPrefs::SetInt("IsFamily", 0);
  Start("Menu");
  Step(2, kDt);
  ASSERT_NE(AdmobScript::instance.Get(), nullptr);

  std::vector<std::string> promotions;
  if (Shown("Ban(Clone)/InHouseBanner")) promotions.push_back("Ban(Clone)/InHouseBanner/Content");
  for (const char* card : {"TowTruckCard", "PaintShopCard", "RallyCard"})
    if (Shown(std::string("Inhouse_Ads(Clone)/2/") + card))
      promotions.push_back(std::string("Inhouse_Ads(Clone)/2/") + card);
  ASSERT_EQ(promotions.size(), 2u) << "the in-house banner and one card are up";

  for (const char* button : {"UI/Menu/Play", "UI/Menu/More", "UI/Menu/Rate", "UI/Menu/Privacy", "UI/Menu/Language",
                             "UI/Menu/Exit", "UI/Sound"})
    for (const std::string& promotion : promotions) {
      const tq::Rect overlap =
          Get<tq::RectTransform>(button).ScreenRect().Intersect(Get<tq::RectTransform>(promotion).ScreenRect());
      EXPECT_TRUE(overlap.Empty()) << promotion << " covers " << button;
    }
}

} // namespace
} // namespace game_test
