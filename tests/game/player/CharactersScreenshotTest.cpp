// The "Characters" stage drawn by the real program on a virtual display: people in their
// clothes' colours are on screen, and they move between two frames.

#include "engine/render/Image.h"
#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace tq::test {
namespace {

// Runs the built program twice on a virtual display, to frame 40 and to frame 70, and compares the
// saved pictures. Shot starts the program and loads its screenshot. CountHue counts pixels near a
// clothing colour, using HueOf to turn RGB into hue and saturation. A direct comparison of the two
// pictures then shows that something moved. The size here has to agree with the --size argument in
// Shot.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Hue in degrees and saturation of a pixel.
void HueOf(Rgba8 p, float& hue, float& saturation) {
  const float r = p.r / 255.0f, g = p.g / 255.0f, b = p.b / 255.0f;
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  saturation = hi > 0.0f ? d / hi : 0.0f;
  hue = 0.0f;
  // Greys have no hue, and the divisions below would be by zero.
  if (d <= 0.0f) return;
  // For r = 1, g = 0, b = 0.5 the result is 60 * -0.5 = -30, since fmod keeps the sign; the last
  // line turns it into 330, the magenta looked for below.
  if (hi == r)
    hue = 60.0f * std::fmod((g - b) / d, 6.0f);
  else if (hi == g)
    hue = 60.0f * ((b - r) / d + 2.0f);
  else
    hue = 60.0f * ((r - g) / d + 4.0f);
  if (hue < 0.0f) hue += 360.0f;
}

int CountHue(const Image& image, float hue, float tolerance) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      float h, s;
      HueOf(image.GetPixel(x, y), h, s);
      // Hue is a circle, so the shorter way round counts: 355 and 5 are 10 degrees apart, not 350.
      const float off = std::min(std::abs(h - hue), 360.0f - std::abs(h - hue));
      // The saturation limit drops near-greys, whose hue swings with tiny colour differences.
      if (s > 0.35f && off < tolerance) ++n;
    }
  return n;
}

Image Shot(const TempFolder& temp, int frames) {
  // The frame count in the name keeps the second picture from overwriting the first.
  const auto shot = temp.Path() / ("shot" + std::to_string(frames) + ".png");
  const Finished run =
      RunProgram({FindOnPath("xvfb-run").value_or("xvfb-run").string(), "-a", "-s", "-screen 0 1280x1024x24",
                  TORQWAY_BINARY, "--data-dir", (temp.Path() / "data").string(), "--scene", "Characters", "--frames",
                  std::to_string(frames), "--size", "640x360", "--screenshot", shot.string()},
                 temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  auto loaded = Image::LoadPng(shot);
  EXPECT_TRUE(loaded.Ok()) << loaded.ErrorMessage() << run.errors;
  // A failed load gives an empty image, which the size checks in the test then stop on.
  return loaded.Ok() ? std::move(loaded.Value()) : Image();
}

TEST(CharactersScreenshot, ShowsThePeopleInTheirClothesAndTheyMove) {
  if (!FindOnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
  TempFolder temp;
  const Image early = Shot(temp, 40);
  const Image later = Shot(temp, 70);
  ASSERT_EQ(early.Width(), kWidth);
  ASSERT_EQ(later.Height(), kHeight);
  // Colours nothing on the stage has but the clothes: the green overalls and the magenta shirt.
  EXPECT_GT(CountHue(early, 117.0f, 12.0f), 150) << "the apprentice's green overalls";
  EXPECT_GT(CountHue(early, 330.0f, 12.0f), 150) << "the customer's magenta shirt";
  int changed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgba8 a = early.GetPixel(x, y), b = later.GetPixel(x, y);
      // A change of 10 in all three channels sums to 30 and is still ignored as noise.
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++changed;
    }
  EXPECT_GT(changed, 500) << "the walker and the actions move the picture";
}

} // namespace
} // namespace tq::test
