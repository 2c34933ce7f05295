/*
 * Checks touch emulation, in which the left mouse button acts as a finger and the application
 * reports a mobile platform. The fixture switches it on in its constructor, so its tests start in
 * that mode; the last test builds its own InputSystem to see the mode end with it. Events go in
 * through HandleEvent and become readable as touches after Step().
 */
#include "engine/platform/Application.h"
#include "tests/engine/input/InputFixture.h"

using namespace tq;
using Strings = std::vector<std::string>;

namespace {

class TouchEmulationTest : public tq::test::InputFixture {
protected:
  TouchEmulationTest() { input.SetTouchEmulation(true); }
};

TEST_F(TouchEmulationTest, TheLeftMouseButtonBecomesFingerZeroAndMouseButtonsReadUp) {
  EXPECT_TRUE(Application::IsMobilePlatform());
  EXPECT_TRUE(Input::TouchIsPointer());
  input.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, 200, 100));
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Began"});
  // 100 pixels from the top of a 600 pixel window is 500 from the bottom.
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(200, 500));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  input.HandleEvent(MouseMotionEvent(210, 100));
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Moved"});
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(10, 0));
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Stationary"});
  input.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, false, 210, 100));
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Ended"});
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  Step();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(TouchEmulationTest, OtherMouseButtonsAndMotionWithoutAPressAreNoTouches) {
  input.HandleEvent(MouseButtonEvent(SDL_BUTTON_RIGHT, true, 10, 10));
  input.HandleEvent(MouseMotionEvent(20, 20));
  Step();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(TouchEmulationTest, RealFingersKeepTheirOwnIdsAndSdlMouseCopiesOfThemAreDropped) {
  input.HandleEvent(FingerEvent(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
  // SDL_TOUCH_MOUSEID marks mouse events that SDL makes up from a finger. Counting this one would
  // turn one finger into two touches.
  input.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, 400, 300, SDL_TOUCH_MOUSEID));
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Began"});
  input.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, 100, 100));
  Step();
  // A press of the mouse itself takes the lowest free id, which is 1 while the real finger holds
  // 0.
  EXPECT_EQ(Phases(), (Strings{"0:Stationary", "1:Began"}));
}

TEST(TouchEmulationLifetime, TheMobilePlatformEndsWithTheInputSystem) {
  World world;
  {
    InputSystem input;
    input.SetTouchEmulation(true);
    EXPECT_EQ(Application::Platform(), PlatformKind::Android);
    input.SetTouchEmulation(false);
    EXPECT_FALSE(Application::IsMobilePlatform());
    // Switched on again so that the destructor, not a call, has to bring the desktop platform
    // back.
    input.SetTouchEmulation(true);
  }
  EXPECT_EQ(Application::Platform(), PlatformKind::Desktop);
}

} // namespace
