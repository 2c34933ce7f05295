// Runs the game binary on a virtual X display and checks the frame of the demo scene it writes:
// the requested size, real content, and the HUD's reset button in its colour where the layout
// puts it (the layout is worked out here, headless, from the same scene file).

#include "engine/io/SceneLoader.h"
#include "engine/localization/LocalizationTypes.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiImage.h"
#include "game/demo/DemoTypes.h"
#include "tests/engine/ui/UiFixture.h"

#include <fcntl.h>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace tq::test {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Runs `args` without a shell, output to `logFile`; returns the exit status (-1 when it could not run).
int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& logFile) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Mesa's software GL driver keeps allocations to the end of the process; a sanitizer build would
  // report them as our leaks.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Rgba8 ToRgba8(const Color& c) {
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), 255};
}

bool Near(Rgba8 a, Rgba8 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Where the scene file puts the reset button at the screenshot's size, and its colour.
class ButtonLayout : public UiFixture {
public:
  void TestBody() override {}
  bool Measure(Rect& rect, Color& color) {
    RegisterRenderTypes();
    RegisterDemoTypes();
    RegisterLocalizationTypes();
    Screen::Set(kWidth, kHeight, 96.0f);
    auto scene =
        SceneLoader::LoadFile(std::filesystem::path(TORQWAY_SOURCE_DIR) / "content/scenes/Demo.json", "Demo", -1);
    if (!scene) return false;
    world.RunScene(std::move(scene.Value()));
    Step();
    GameObject* button = world.Find("HUD/ResetButton");
    if (!button) return false;
    rect = ScreenRectOf(*button);
    color = button->GetComponent<UiImage>()->color;
    return true;
  }
};

TEST(ScreenshotTest, DemoFrameHasTheSizeContentAndTheButtonWhereTheLayoutPutsIt) {
  Rect buttonRect;
  Color buttonColor;
  {
    ButtonLayout layout;
    ASSERT_TRUE(layout.Measure(buttonRect, buttonColor));
  }

  TempFolder temp;
  // A content folder whose build holds just the demo scene.
  std::filesystem::create_directories(temp.Path() / "content" / "scenes");
  std::filesystem::copy_file(std::filesystem::path(TORQWAY_SOURCE_DIR) / "content/scenes/Demo.json",
                             temp.Path() / "content/scenes/Demo.json");
  std::filesystem::copy(std::filesystem::path(TORQWAY_SOURCE_DIR) / "content/languages",
                        temp.Path() / "content/languages");
  std::ofstream(temp.Path() / "content/build.json") << R"({ "scenes": ["Demo"] })";
  const auto shot = temp.Path() / "shot.png";
  const auto log = temp.Path() / "run.log";
  const int status =
      RunProgram({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", TORQWAY_BINARY, "--content",
                  (temp.Path() / "content").string(), "--data-dir", (temp.Path() / "data").string(), "--scene", "Demo",
                  "--frames", "60", "--size", "640x360", "--screenshot", shot.string()},
                 log);
  ASSERT_EQ(status, 0) << ReadAll(log);

  auto loaded = Image::LoadPng(shot);
  ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage() << "\n" << ReadAll(log);
  const Image& image = loaded.Value();
  ASSERT_EQ(image.Width(), kWidth);
  ASSERT_EQ(image.Height(), kHeight);

  // Not blank: a lit room and a HUD give many colours, none covering almost everything.
  std::map<uint32_t, int> counts;
  for (int y = 0; y < kHeight; y += 2)
    for (int x = 0; x < kWidth; x += 2) {
      const Rgba8 p = image.GetPixel(x, y);
      ++counts[(p.r << 16) | (p.g << 8) | p.b];
    }
  int most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  EXPECT_GT(counts.size(), 100u);
  EXPECT_LT(most, (kWidth / 2) * (kHeight / 2) * 6 / 10);

  // The button's colour at points inside its rectangle, clear of the edges and of the centred
  // label (PNG rows run down from the top, layout rows up from the bottom).
  const Rgba8 expected = ToRgba8(buttonColor);
  int matched = 0, probed = 0;
  for (float fy : {0.15f, 0.5f, 0.85f})
    for (float fx : {0.04f, 0.96f}) {
      const int x = static_cast<int>(buttonRect.x + buttonRect.width * fx);
      const int y = kHeight - 1 - static_cast<int>(buttonRect.y + buttonRect.height * fy);
      ++probed;
      if (Near(image.GetPixel(x, y), expected, 6))
        ++matched;
      else
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(image.GetPixel(x, y).r) << ","
                      << int(image.GetPixel(x, y).g) << "," << int(image.GetPixel(x, y).b);
    }
  EXPECT_EQ(matched, probed);
  // And just outside it, the room shows instead.
  const int outsideX = static_cast<int>(buttonRect.x) - 6;
  const int outsideY = kHeight - 1 - static_cast<int>(buttonRect.Center().y);
  EXPECT_FALSE(Near(image.GetPixel(outsideX, outsideY), expected, 6));
}

} // namespace
} // namespace tq::test
