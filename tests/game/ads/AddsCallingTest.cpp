/*
 * Tests the static ad and store-link calls of AddsCalling, and the preferences an Adds object
 * writes when its scene starts. Those preferences are the shared state: AmazonAds decides whether
 * an ad request reaches the service and which store a link leads to. The tests set it directly to
 * switch between the two kinds of build. Links are captured in a list, so no browser is involved
 * and their order can be compared.
 */
#include "game/ads/AddsCalling.h"

#include "engine/io/PlayerPrefs.h"
#include "engine/platform/Application.h"
#include "engine/services/InterstitialAd.h"
#include "game/ads/AddIds.h"
#include "game/ads/Adds.h"
#include "game/ads/AdmobScript.h"
#include "tests/game/ads/AdsFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

using tq::PlayerPrefs;

class AddsCallingTest : public AdsFixture {
protected:
  // The launcher records each address and reports success. It captures `this`, so the destructor
  // has to replace it before `opened` is destroyed.
  AddsCallingTest() {
    settings.Override("Package", "com.torqway.workshop");
    settings.Override("MoreGamesURL", "https://play.google.com/store/apps/developer?id=Torqway+Games");
    tq::Application::SetUrlLauncher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  ~AddsCallingTest() override { tq::Application::SetUrlLauncher({}); }

  std::vector<std::string> opened;
};

TEST_F(AddsCallingTest, BuildFlagsAreWrittenAtCreation) {
  // The four flags set on Adds, followed by the four preference values expected from them.
  struct Case {
    bool smart, top, family, amazon;
    int banner, disapleit, isFamily, amazonAds;
  };
  // Smart wins over top for `banner`: smart gives 1, top alone 2, neither 0. `disapleit` is 1 in
  // the rows with either banner flag. Amazon overrides family, so the row with both expects
  // IsFamily 0 and AmazonAds 1.
  const Case cases[] = {
      {true, true, false, false, 1, 1, 0, 0},   {false, true, false, false, 2, 1, 0, 0},
      {false, false, false, false, 0, 0, 0, 0}, {false, false, true, false, 0, 0, 1, 0},
      {false, false, true, true, 0, 0, 0, 1},   {true, false, false, true, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    // Starts both keys at 5 so that the 0 expected below shows they were written, not merely
    // absent.
    PlayerPrefs::SetInt("refresh", 5);
    PlayerPrefs::SetInt("Hbanner", 5);
    NewScene("Splash");
    Adds& adds = NewSceneObject<Adds>("Adds");
    // The flags have to be set before RunLevel, whose creation steps read them.
    adds.SmartBanner = c.smart;
    adds.TopBanner = c.top;
    adds.IsFamily = c.family;
    adds.IsAmazon = c.amazon;
    RunLevel();
    const std::string which = "smart " + std::to_string(c.smart) + " top " + std::to_string(c.top) + " family " +
                              std::to_string(c.family) + " amazon " + std::to_string(c.amazon);
    EXPECT_EQ(PlayerPrefs::GetInt("banner"), c.banner) << which;
    EXPECT_EQ(PlayerPrefs::GetInt("disapleit"), c.disapleit) << which;
    EXPECT_EQ(PlayerPrefs::GetInt("IsFamily"), c.isFamily) << which;
    EXPECT_EQ(PlayerPrefs::GetInt("AmazonAds"), c.amazonAds) << which;
    EXPECT_EQ(PlayerPrefs::GetInt("refresh"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Hbanner"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Show_Ads"), 1);
    // Clears this case's Adds object away before the next case builds its own.
    world.DestroyAll();
  }
}

TEST_F(AddsCallingTest, ShowAdsReachesTheServiceExceptInAnAmazonBuild) {
  AdmobScript& service = AddService();
  RunLevel();
  // Waits for a loaded interstitial, so that AppIsOpen staying 0 below is due to the Amazon flag
  // and not to an ad that was not ready.
  StepUntil([&] { return service.interstitialAd && service.interstitialAd->IsLoaded(); }, "an interstitial loads");
  PlayerPrefs::SetInt("AmazonAds", 1);
  AddsCalling::Show_Ads();
  AddsCalling::Show_Rewarded_Ads();
  EXPECT_EQ(PlayerPrefs::GetInt("AppIsOpen"), 0);
  // The same call now goes through, which shows the preference is read at each call and not kept
  // from the start.
  PlayerPrefs::SetInt("AmazonAds", 0);
  AddsCalling::Show_Rewarded_Ads();
  EXPECT_EQ(PlayerPrefs::GetInt("AppIsOpen"), 1);
  StepUntil([&] { return network.FullScreenCreative() != nullptr; }, "the interstitial shows");
}

// No service is added to this level, so each call has to return after logging a warning that names
// it.
TEST_F(AddsCallingTest, WithoutAServiceTheEntryPointsOnlySaySo) {
  RunLevel();
  AddsCalling::Show_Ads();
  AddsCalling::Top_Banner();
  AddsCalling::Pannels_Banner();
  EXPECT_TRUE(log.Contains(tq::LogLevel::Warning, "AddsCalling.Show_Ads: no ad service is loaded"));
  EXPECT_TRUE(log.Contains(tq::LogLevel::Warning, "AddsCalling.Top_Banner: no ad service is loaded"));
  EXPECT_TRUE(log.Contains(tq::LogLevel::Warning, "AddsCalling.Pannels_Banner: no ad service is loaded"));
}

TEST_F(AddsCallingTest, StoreLinksFollowTheBuildsStore) {
  RunLevel();
  AddsCalling::Show_Rating();
  PlayerPrefs::SetInt("AmazonAds", 1);
  AddsCalling::Show_Rating();
  AddsCalling::More_Games(); // an Amazon build has no developer page: the game's own page
  PlayerPrefs::SetInt("AmazonAds", 0);
  AddsCalling::More_Games();
  // One address for each of the four calls above, in call order. Comparing the whole list also
  // catches a call that opened nothing or opened two.
  const std::vector<std::string> expected = {
      "https://play.google.com/store/apps/details?id=com.torqway.workshop",
      "amzn://apps/android?p=com.torqway.workshop",
      "amzn://apps/android?p=com.torqway.workshop",
      "https://play.google.com/store/apps/developer?id=Torqway+Games",
  };
  EXPECT_EQ(opened, expected);
}

TEST_F(AddsCallingTest, AnIdCannotChangeAStoreLinksAddress) {
  // Reserved characters in the id are percent-encoded with lower-case hex digits: & becomes %26, =
  // becomes %3d and # becomes %23. The id therefore stays one parameter value and cannot add a
  // second `id` or a fragment.
  EXPECT_EQ(AddIds::StoreDetailsLink("x&id=evil#frag"),
            "https://play.google.com/store/apps/details?id=x%26id%3devil%23frag");
  // Slash and question mark are encoded as well, while dots pass through unchanged.
  EXPECT_EQ(AddIds::AmazonStoreLink("a/../b?c"), "amzn://apps/android?p=a%2f..%2fb%3fc");
}

} // namespace
} // namespace game_test
