// The ad test scenes through the real program under a virtual display: the in-house promotions
// are drawn, and the more-apps page shows the icon of an app from a descriptor on a loopback
// server, with the cache files written.

#include "engine/render/Image.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace game_test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the object's lifetime. The name is kept as a pointer and must
// outlive the object, as the string literals used here do. The destructor removes the variable; it
// does not bring back an earlier value.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) { ::setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { ::unsetenv(m_name); }

private:
  const char* m_name;
};

// Counts pixels in columns x0 up to but not including x1, clipped to the image, whose red, green
// and blue each differ by less than 10. Alpha is ignored. For a green of 0xb4 (180), 171 to 189
// count and 170 does not.
int PixelsNear(const tq::Image& image, tq::Rgba8 color, int x0 = 0, int x1 = 1 << 30) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = std::max(0, x0); x < std::min(image.Width(), x1); ++x) {
      const tq::Rgba8 p = image.GetPixel(x, y);
      n += std::abs(p.r - color.r) < 10 && std::abs(p.g - color.g) < 10 && std::abs(p.b - color.b) < 10;
    }
  return n;
}

// Gives no image when xvfb-run is missing or the picture cannot be loaded. A bad exit code is
// recorded as a failure, but the picture is still tried.
std::optional<tq::Image> Screenshot(const std::string& scene, const tq::test::TempFolder& temp) {
  const auto xvfb = tq::test::FindOnPath("xvfb-run");
  if (!xvfb) return std::nullopt;
  const fs::path shot = temp.Path() / (scene + ".png");
  // 150 frames of 0.0166667 s make about 2.5 seconds of scene time, past the one second the ads
  // need.
  const tq::test::Finished run = tq::test::RunProgram(
      // A fixed frame time: a scene without a frame-rate target runs hundreds of frames a second,
      // and the test ads take a second of that clock to load.
      {xvfb->string(), "-a", "-s", "-screen 0 1280x720x24", TORQWAY_BINARY, "--scene", scene, "--frames", "150", "--dt",
       "0.0166667", "--data-dir", (temp.Path() / "data").string(), "--screenshot", shot.string()},
      temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  auto image = tq::Image::LoadPng(shot);
  EXPECT_TRUE(image) << image.ErrorMessage();
  if (!image) return std::nullopt;
  return std::move(image.Value());
}

TEST(AdScenesScreenshotTest, TheTestScenesShowcaseDrawsTwoOfOurGames) {
  if (!tq::test::FindOnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is missing (package xvfb)";
  tq::test::TempFolder temp;
  auto image = Screenshot("Test", temp);
  ASSERT_TRUE(image);
  // Columns from 690 on are left out, so the same colour further right cannot satisfy these
  // counts.
  EXPECT_GT(PixelsNear(*image, {0xff, 0xb4, 0x00, 255}, 0, 690), 2000) << "the rally card's play button";
  EXPECT_GT(PixelsNear(*image, {0x9b, 0xe1, 0x5d, 255}, 0, 690), 2000) << "the tow truck card's play button";
  EXPECT_GT(PixelsNear(*image, {0xe2, 0x3b, 0x2e, 255}, 0, 690), 2000) << "the rally car";
}

TEST(AdScenesScreenshotTest, TheNativeAdSceneShowsAnAppFromTheDescriptorAndThePanelBanner) {
  if (!tq::test::FindOnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is missing (package xvfb)";
  tq::test::LoopbackHttpServer server;
  // One flat colour, so the icon can be recognised in the screenshot by counting pixels.
  tq::Image icon(128, 128, {0x20, 0xc0, 0x60, 255});
  auto bytes = icon.EncodePng("icon");
  server.Route("/icon.png", {200, "OK", {}, std::string(bytes.Value().begin(), bytes.Value().end())});
  // The icon's address leads back to the same loopback server, so the program has to fetch the
  // descriptor first and then the icon it names.
  const std::string descriptor =
      nlohmann::json{
          {"Version", 1},
          {"AppsList-Android",
           {{{"AppTitle", "Torqway Rally"}, {"IconUrl", server.Url("/icon.png")}, {"Id", "com.torqway.rally"}}}}}
          .dump();
  server.Route("/moreapps.json", {200, "OK", {}, descriptor});
  // Both variables must be set before Screenshot starts the program. The second sends the
  // analytics requests to this server too, where the title check at the end finds them.
  ScopedEnv url("TORQWAY_MOREAPPS_URL", server.Url("/moreapps.json"));
  ScopedEnv endpoint("TORQWAY_ANALYTICS_ENDPOINT", server.Url(""));
  tq::test::TempFolder temp;
  auto image = Screenshot("NativeAdScene", temp);
  ASSERT_TRUE(image);
  // The icon has 128 x 128 = 16384 pixels, so a count above 30000 requires it to be drawn larger
  // than its own size.
  EXPECT_GT(PixelsNear(*image, {0x20, 0xc0, 0x60, 255}, 700), 30000) << "the icon, drawn large on the right";
  EXPECT_GT(PixelsNear(*image, {0xff, 0xd2, 0x3f, 255}, 0, 400), 2000) << "the panel banner's test badge";
  EXPECT_TRUE(fs::exists(temp.Path() / "data" / "Quill88_MoreApps.json"));
  EXPECT_TRUE(fs::exists(temp.Path() / "data" / "MoreAppIcon_0.png"));
  bool titleHit = false;
  // The title arrives URL-encoded, with its space as a plus sign. The ampersands on both sides
  // make the match cover the whole value.
  for (const auto& target : server.Received()) titleHit |= target.find("&cd=Torqway+Rally&") != std::string::npos;
  EXPECT_TRUE(titleHit) << "the shown app's title is reported";
}

} // namespace
} // namespace game_test
