// The level's intro and first conversation drawn by the real program on a virtual display,
// driven by the committed input script: the cutscene with its skip button, the camera blending
// into the boss's close-up, and the dialogue box with his name over the close-up.

#include "engine/render/Image.h"
#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace game_test {
namespace {

using tq::Image;
using tq::Rgba8;

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Pixels of `image` inside [x0, x1) x [y0, y1) (rows from the top) for which `test` holds.
template <typename F> int Count(const Image& image, int x0, int y0, int x1, int y1, F test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(image.GetPixel(x, y)) ? 1 : 0;
  return n;
}
bool NameTagOrange(Rgba8 p) { return p.r > 200 && p.g > 130 && p.g < 200 && p.b < 70; }
bool CarRed(Rgba8 p) { return p.r > 150 && p.g < 60 && p.b < 60; }
bool White(Rgba8 p) { return p.r > 220 && p.g > 220 && p.b > 220; }
bool PanelDark(Rgba8 p) { return p.r < 40 && p.g < 40 && p.b < 45; }

Image Shot(const tq::test::TempFolder& temp, int frames) {
  const auto shot = temp.Path() / ("story" + std::to_string(frames) + ".png");
  const auto run = tq::test::RunProgram(
      {tq::test::FindOnPath("xvfb-run").value_or("xvfb-run").string(), "-a", "-s", "-screen 0 1280x1024x24",
       TORQWAY_BINARY, "--data-dir", (temp.Path() / ("data" + std::to_string(frames))).string(), "--scene", "Garage",
       "--frames", std::to_string(frames), "--dt", "0.0166667", "--size", "640x360", "--input",
       (std::filesystem::path(TORQWAY_TEST_DATA) / "intro_and_first_talk.json").string(), "--screenshot",
       shot.string()},
      temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  auto loaded = Image::LoadPng(shot);
  EXPECT_TRUE(loaded.Ok()) << loaded.ErrorMessage() << run.errors;
  return loaded.Ok() ? std::move(loaded.Value()) : Image();
}

TEST(StoryScreenshot, TheIntroWithItsSkipButtonThenTheBlendIntoTheBossesCloseUpAndHisLines) {
  if (!tq::test::FindOnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
  tq::test::TempFolder temp;
  const Image intro = Shot(temp, 150);
  const Image blend = Shot(temp, 185);
  const Image talk = Shot(temp, 300);
  ASSERT_EQ(intro.Width(), kWidth);
  ASSERT_EQ(talk.Height(), kHeight);

  // The skip button sits in the bottom-right corner: a dark plate with its white label.
  const int skipX0 = 515, skipX1 = 610, skipY0 = 292, skipY1 = 332;
  EXPECT_GT(Count(intro, skipX0, skipY0, skipX1, skipY1, PanelDark), 1500) << "the skip button's plate";
  EXPECT_GT(Count(intro, skipX0, skipY0, skipX1, skipY1, White), 60) << "its label";
  EXPECT_GT(Count(intro, 0, 0, kWidth, kHeight, CarRed), 300) << "the customer's car rolling in";
  EXPECT_LT(Count(intro, 0, 0, kWidth, kHeight, NameTagOrange), 100) << "no dialogue box during the intro";

  // The conversation: the box across the bottom with the speaker's orange name tag, the line in white.
  EXPECT_GT(Count(talk, 0, 0, kWidth, kHeight, NameTagOrange), 2500) << "the name tag and the box's edge";
  EXPECT_GT(Count(talk, 60, 250, 580, 345, PanelDark), 25000) << "the dialogue box";
  EXPECT_GT(Count(talk, 60, 250, 460, 345, White), 150) << "the typed line";
  EXPECT_LT(Count(talk, skipX0, skipY0, skipX1, skipY1, White), Count(intro, skipX0, skipY0, skipX1, skipY1, White))
      << "the skip button is gone with the cutscene";

  // Mid-blend the box is already up but the camera is still on its way to the close-up.
  EXPECT_GT(Count(blend, 0, 0, kWidth, kHeight, NameTagOrange), 2500);
  int moved = 0;
  for (int y = 0; y < 245; ++y) // everything above the box
    for (int x = 0; x < kWidth; ++x) {
      const Rgba8 a = blend.GetPixel(x, y), b = talk.GetPixel(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40) ++moved;
    }
  EXPECT_GT(moved, 4000) << "the view above the box differs between the blend and the close-up";
}

} // namespace
} // namespace game_test
