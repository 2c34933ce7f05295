// The front-end screens as the program draws them on a virtual X display, in English and in
// Arabic: real content, a known widget in its colour where the layout puts it (worked out here,
// headless, from the same scene), and its label really written in each language.

#include "engine/core/Color.h"
#include "engine/render/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "tests/game/frontend/FrontendFixture.h"
#include "tests/support/Programs.h"

#include <cmath>
#include <fstream>
#include <map>

namespace game_test {
namespace {

namespace fs = std::filesystem;
// Checks pictures drawn by the real program against positions worked out in this process. For each
// Screen parameter, Measure opens the scene headless and returns the rectangles and colour to
// expect, then Shoot runs the binary once per language and loads the PNG it wrote. Each picture is
// probed by itself, and the label's area is then compared between the two. Layout units are used
// directly as pixels, so this size has to agree with the one on Shoot's command line and with the
// fixture's screen.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Screen {
  const char* scene;
  const char* widget; // an Image whose colour is probed
  const char* label;  // a text that differs between the languages
};

// The rectangles count y upwards from the bottom of the screen, while image rows count down from
// the top, so each use has to flip y.
struct Layout {
  tq::Rect widget;
  tq::Rect label;
  tq::Rgba8 colour;
};

// Channels outside 0 to 1 are clamped before scaling, so the cast cannot overflow. Half values
// round up: 0.5 gives 127.5 and so 128.
tq::Rgba8 ToRgba8(const tq::Color& c) {
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), 255};
}

// Compares channel by channel, with the tolerance included and alpha left out. The bytes are
// promoted to int, so the differences can be negative before abs.
bool Near(tq::Rgba8 a, tq::Rgba8 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A returning language's data folder: the language panel already seen, `code` chosen.
void WritePrefs(const fs::path& folder, int languageButton, const char* code) {
  // The folder must exist before the file is opened, as ofstream does not create folders.
  fs::create_directories(folder);
  std::ofstream(folder / "prefs.json") << R"({"format": "torqway-preferences", "version": 1, "values": {)"
                                       << R"("First": {"int": 1}, "language": {"int": )" << languageButton
                                       << R"(}, "tq.localization.language": {"string": ")" << code << R"("}}})";
}

// The empty TestBody makes the fixture a concrete class, so a test can create it as a local object
// and use its world outside a test of its own.
class Measure : public FrontendFixture {
public:
  void TestBody() override {}
  Layout Of(const Screen& screen) {
    // Set before the scene opens and equal to what WritePrefs stores, so that both sides lay out
    // the screen with the language panel already seen.
    tq::PlayerPrefs::SetInt("First", 1);
    Start(screen.scene);
    Step(1, kDt);
    Layout layout;
    layout.widget = Get<tq::RectTransform>(screen.widget).ScreenRect();
    layout.label = Get<tq::RectTransform>(screen.label).ScreenRect();
    layout.colour = ToRgba8(Get<tq::UiImage>(screen.widget).color);
    return layout;
  }
};

class FrontendScreenshotTest : public ::testing::TestWithParam<Screen> {
protected:
  // Any failure is recorded and an empty image returned, because ASSERT cannot be used in a
  // function with a result; the caller's width check then stops the test. Data folder and picture
  // are named after `code`, which keeps the two runs apart.
  tq::Image Shoot(int languageButton, const char* code) {
    const auto xvfb = tq::test::FindOnPath("xvfb-run");
    if (!xvfb) {
      ADD_FAILURE() << "xvfb-run is missing (Debian package xvfb)";
      return {};
    }
    const fs::path data = temp.Path() / code;
    WritePrefs(data, languageButton, code);
    const fs::path shot = temp.Path() / (std::string(code) + ".png");
    const auto run = tq::test::RunProgram({xvfb->string(), "-a", "-s", "-screen 0 1280x720x24", TORQWAY_BINARY,
                                           "--scene", GetParam().scene, "--frames", "90", "--data-dir", data.string(),
                                           "--size", "1280x720", "--screenshot", shot.string()},
                                          temp.Path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    auto image = tq::Image::LoadPng(shot);
    if (!image) {
      ADD_FAILURE() << image.ErrorMessage() << "\n" << run.errors;
      return {};
    }
    return std::move(image.Value());
  }
  tq::test::TempFolder temp;
};

TEST_P(FrontendScreenshotTest, TheScreenIsDrawnWithItsWidgetAndReadsInEnglishAndArabic) {
  Layout layout;
  {
    // The block destroys the headless world, and with it the fixture's hold on global state,
    // before the program is started.
    Measure measure;
    layout = measure.Of(GetParam());
  }
  const tq::Image english = Shoot(0, "en");
  const tq::Image arabic = Shoot(5, "ar");
  ASSERT_EQ(english.Width(), kWidth);
  ASSERT_EQ(arabic.Width(), kWidth);

  for (const tq::Image* image : {&english, &arabic}) {
    std::map<uint32_t, int> counts;
    for (int y = 0; y < kHeight; y += 4)
      for (int x = 0; x < kWidth; x += 4) {
        const tq::Rgba8 p = image->GetPixel(x, y);
        // Packs the three channels into one 24-bit key, red highest, so that equal colours are
        // counted together.
        ++counts[(p.r << 16) | (p.g << 8) | p.b];
      }
    int most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    EXPECT_GT(counts.size(), 100u) << "a lit scene and a UI give many colours";
    // Every fourth pixel both ways gives 320 * 180 = 57600 samples, so the commonest colour must
    // stay below 34560 of them.
    EXPECT_LT(most, (kWidth / 4) * (kHeight / 4) * 6 / 10);

    int matched = 0;
    for (float fy : {0.1f, 0.9f})
      for (float fx : {0.02f, 0.98f}) {
        const int x = static_cast<int>(layout.widget.x + layout.widget.width * fx);
        // Flips the row: a point 100 above the bottom is image row 719 - 100 = 619.
        const int y = kHeight - 1 - static_cast<int>(layout.widget.y + layout.widget.height * fy);
        matched += Near(image->GetPixel(x, y), layout.colour, 8);
      }
    // One of the four points may miss, for instance where something is drawn over that corner.
    EXPECT_GE(matched, 3) << GetParam().widget << " is not where the layout puts it";
  }

  // Counts pixels that differ clearly between the languages. The tolerance of 24 passes over
  // slight shading differences, and more than 200 pixels must remain, so a few stray ones do not
  // count as another text.
  int differing = 0;
  for (int y = static_cast<int>(layout.label.y); y < static_cast<int>(layout.label.y + layout.label.height); ++y)
    for (int x = static_cast<int>(layout.label.x); x < static_cast<int>(layout.label.x + layout.label.width); ++x)
      differing += !Near(english.GetPixel(x, kHeight - 1 - y), arabic.GetPixel(x, kHeight - 1 - y), 24);
  EXPECT_GT(differing, 200) << GetParam().label << " reads the same in both languages";
}

// The last argument names each case after its scene. Test names must be unique and made of
// letters, digits or underscores, so a scene can be listed only once.
INSTANTIATE_TEST_SUITE_P(Screens, FrontendScreenshotTest,
                         ::testing::Values(Screen{"Splash", "UI/Bar", "UI/Starting"},
                                           Screen{"Menu", "UI/Menu/Play", "UI/Menu/Play/Label"},
                                           Screen{"LevelSelection", "UI/Cards/Level0/Band", "UI/Title"},
                                           Screen{"PlayerSelection", "UI/Offer/Select", "UI/Title"}),
                         [](const auto& info) { return std::string(info.param.scene); });

} // namespace
} // namespace game_test
