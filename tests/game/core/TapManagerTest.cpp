// Taps: the touch path on phones (began, outside the HUD) and the mouse path on the desktop.

#include "game/core/TapManager.h"

#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace game_test {
namespace {

// Runs TapManager against a canvas with one button and injected touches or mouse events. Input
// takes effect with the next Step, so each test injects, steps and then polls.
class TapManagerTest : public tq::test::UiFixture {
protected:
  // The platform override is global, so it is cleared here even when a test stops early on a
  // failed ASSERT.
  ~TapManagerTest() override { tq::Application::SetPlatformOverride(std::nullopt); }
  // A canvas with a HUD button at (100, 100)-(300, 200) and the tap input, started.
  void Build(std::optional<tq::PlatformKind> platform) {
    tq::Application::SetPlatformOverride(platform);
    tq::GameObject& canvas = MakeCanvas();
    MakeBox(canvas, "Hud", {100, 100}, {200, 100}).AddComponent<tq::Button>();
    tq::GameObject& object = ActiveScene().CreateObject("Taps");
    object.SetActive(false); // configured before its creation step
    taps = &object.AddComponent<TapManager>();
    // This scene has no hub to broadcast Init, so the manager has to initialise itself in its own
    // start step.
    taps->InitFromGameManager = false;
    object.SetActive(true);
    Step();
  }
  std::vector<glm::vec3> Poll() {
    std::vector<glm::vec3> got;
    // Tap reports through a callback that runs before Tap returns, once for each tap of the
    // current frame. Collecting the points lets a test see none, one or several.
    taps->Tap([&got](const glm::vec3& p) { got.push_back(p); });
    return got;
  }
  TapManager* taps = nullptr;
};

TEST_F(TapManagerTest, OnAPhoneOnlyTouchesLandingOutsideTheHudCount) {
  Build(tq::PlatformKind::Android);
  ASSERT_EQ(taps->CurrentDevice(), Device::Mobile);
  const int held = input.InjectTouchBegin({900, 500});
  Step();
  EXPECT_EQ(Poll().size(), 1u);
  Step();
  EXPECT_TRUE(Poll().empty()) << "a held finger taps once, on the frame it lands";
  input.InjectTouchBegin({150, 150}); // on the HUD
  input.InjectTouchBegin({700, 300});
  Step();
  const auto got = Poll();
  ASSERT_EQ(got.size(), 1u) << "three touches: one held, one on the HUD, one new";
  EXPECT_EQ(got[0], glm::vec3(700, 300, 0));
  // One line comes from the first finger and one from the touch at (700, 300); the touch on the
  // HUD need not add any.
  EXPECT_GE(log.Count("Taps"), 2) << "each tap writes the manager's object name";
  (void)held;
}

TEST_F(TapManagerTest, ATouchThatBeganOnTheHudIsNoTapEvenAfterSlidingOff) {
  Build(tq::PlatformKind::IPhone);
  const int finger = input.InjectTouchBegin({150, 150});
  Step();
  EXPECT_TRUE(Poll().empty());
  // The finger leaves the button, which ends at (300, 200). What counts is where the touch began,
  // so it still gives no tap.
  input.InjectTouchMove(finger, {800, 600});
  Step();
  EXPECT_TRUE(Poll().empty());
}

TEST_F(TapManagerTest, OnAPhoneTheMouseIsNotRead) {
  Build(tq::PlatformKind::Android);
  input.InjectMouseMove({800, 600});
  input.InjectMouseButton(0, true);
  Step();
  EXPECT_TRUE(Poll().empty());
}

TEST_F(TapManagerTest, OnTheDesktopAClickCountsEvenOverTheHud) {
  // Without an override the platform is the machine running the test, which has to count as a
  // desktop.
  Build(std::nullopt);
  ASSERT_EQ(taps->CurrentDevice(), Device::DeskTop);
  input.InjectMouseMove({150, 150});
  input.InjectMouseButton(0, true);
  Step();
  const auto got = Poll();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], glm::vec3(150, 150, 0));
  Step();
  EXPECT_TRUE(Poll().empty()) << "only the frame the button went down";
}

} // namespace
} // namespace game_test
