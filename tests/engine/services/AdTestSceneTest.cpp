// The ad test scene through the real program: its buttons, pressed by an input script, load and
// show every ad kind through the ad interface; headless each shown ad closes itself, and under a
// virtual display the creative is drawn, marked "Test ad".

#include "engine/render/Image.h"
#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace tq {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the programs this test starts.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : m_name(name) { ::setenv(name, value, 1); }
  ~ScopedEnv() { ::unsetenv(m_name); }

private:
  const char* m_name;
};

void WriteScript(const fs::path& file, const std::string& json) { std::ofstream(file) << json; }

// Index of the first line at or after `from` containing `fragment`, or npos.
std::size_t FindFrom(const std::string& text, const std::string& fragment, std::size_t from) {
  return from == std::string::npos ? std::string::npos : text.find(fragment, from);
}

TEST(AdTestSceneTest, EveryAdKindLoadsShowsAndClosesItselfHeadless) {
  test::TempFolder temp;
  const fs::path script = temp.Path() / "ads.json";
  WriteScript(script, R"([
    {"frame": 10, "click": "Canvas/Grid/LoadBanner"},
    {"frame": 14, "click": "Canvas/Grid/LoadPanelBanner"},
    {"frame": 18, "click": "Canvas/Grid/LoadInterstitial"},
    {"frame": 22, "click": "Canvas/Grid/LoadRewarded"},
    {"frame": 26, "click": "Canvas/Grid/LoadAppOpen"},
    {"frame": 100, "click": "Canvas/Grid/ShowInterstitial"},
    {"frame": 450, "click": "Canvas/Grid/ShowRewarded"},
    {"frame": 800, "click": "Canvas/Grid/ShowAppOpen"},
    {"frame": 1020, "click": "Canvas/Grid/OpenInspector"}])");
  ScopedEnv debug("TORQWAY_DEBUG_LOG", "1");
  const test::Finished run =
      test::RunProgram({TORQWAY_BINARY, "--headless", "--scene", "AdTest", "--frames", "1250", "--data-dir",
                        (temp.Path() / "data").string(), "--input", script.string()},
                       temp.Path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  EXPECT_EQ(log.find("error:"), std::string::npos) << log;
  // In the order they must happen; each the network reports from its own thread.
  const char* expected[] = {
      "TestAds: Initialize",
      "TestAds: initialisation complete (ad thread)",
      "TestAds: interstitial ca-app-pub-3940256099942544/1033173712 LoadAd (keywords: kalto-admob-sample)",
      "TestAds: banner ca-app-pub-3940256099942544/6300978111 OnAdLoaded (ad thread)",
      "TestAds: interstitial ca-app-pub-3940256099942544/1033173712 OnAdLoaded (ad thread)",
      "TestAds: interstitial ca-app-pub-3940256099942544/1033173712 OnAdOpening (ad thread)",
      "TestAds: interstitial ca-app-pub-3940256099942544/1033173712 OnAdClosed (ad thread)",
      "TestAds: rewarded ca-app-pub-3940256099942544/5224354917 OnUserEarnedReward: 10 coins (ad thread)",
      "TestAds: rewarded ca-app-pub-3940256099942544/5224354917 OnAdClosed (ad thread)",
      "TestAds: app-open ca-app-pub-3940256099942544/9257395921 OnPaidEvent: 12000 USD (ad thread)",
      "TestAds: app-open ca-app-pub-3940256099942544/9257395921 OnAdDidDismissFullScreenContent (ad thread)",
      "TestAds: ad inspector closed (ad thread)",
  };
  std::size_t at = 0;
  for (const char* line : expected) {
    const std::size_t found = FindFrom(log, line, at);
    EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
}

TEST(AdTestSceneTest, AnInterstitialIsDrawnOverTheGameMarkedTestAd) {
  const auto xvfb = test::FindOnPath("xvfb-run");
  if (!xvfb) GTEST_SKIP() << "xvfb-run is missing (package xvfb)";
  test::TempFolder temp;
  const fs::path script = temp.Path() / "show.json";
  WriteScript(script, R"([{"frame": 5, "click": "Canvas/Grid/LoadInterstitial"},
                          {"frame": 60, "click": "Canvas/Grid/ShowInterstitial"}])");
  ScopedEnv quick("TORQWAY_TEST_ADS_LOAD_SECONDS", "0.05");
  const fs::path shot = temp.Path() / "ad.png";
  const test::Finished run = test::RunProgram(
      {xvfb->string(), "-a", "-s", "-screen 0 1280x720x24", TORQWAY_BINARY, "--scene", "AdTest", "--frames", "90",
       "--data-dir", (temp.Path() / "data").string(), "--input", script.string(), "--screenshot", shot.string()},
      temp.Path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto image = Image::LoadPng(shot);
  ASSERT_TRUE(image) << image.ErrorMessage();
  // The yellow "Test ad" badge sits in the card's header, left; the backdrop darkens the corners.
  int badge = 0;
  for (int y = 0; y < image->Height(); ++y)
    for (int x = 0; x < image->Width(); ++x) {
      const Rgba8 p = image->GetPixel(x, y);
      badge += std::abs(p.r - 0xff) < 12 && std::abs(p.g - 0xd2) < 12 && std::abs(p.b - 0x3f) < 12;
    }
  EXPECT_GT(badge, 3000) << "the badge is about 130 x 42 pixels at 1280x720";
  const Rgba8 corner = image->GetPixel(1270, 710);
  EXPECT_LT(corner.r + corner.g + corner.b, 60) << "the backdrop covers the game";
}

} // namespace
} // namespace tq
