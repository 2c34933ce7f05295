/*
 * Checks how mouse buttons, keys and mouse axes read through the static Input calls after events
 * reach the fixture's input system. Each fixture test queues input with an Inject call or an SDL
 * event, runs one frame with Step(), and only then reads; events queued before the same Step()
 * belong to one frame. Expected positions rest on a window 600 pixels high. The last two tests do
 * without the fixture: one covers key names and scancodes, the other reads Input in a World that
 * has no InputSystem.
 */
#include "tests/engine/input/InputFixture.h"

using namespace tq;

namespace {

class MouseKeyTest : public tq::test::InputFixture {
protected:
  // Comparing the three flags as one value also catches a flag that is set when it should not be.
  struct Reading {
    bool down, held, up;
    friend bool operator==(const Reading&, const Reading&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Reading& r) {
      return os << "{down " << r.down << ", held " << r.held << ", up " << r.up << "}";
    }
  };
  static Reading Mouse(int b) {
    return {Input::GetMouseButtonDown(b), Input::GetMouseButton(b), Input::GetMouseButtonUp(b)};
  }
  static Reading KeyReading(Key k) { return {Input::GetKeyDown(k), Input::GetKey(k), Input::GetKeyUp(k)}; }
};

TEST_F(MouseKeyTest, MouseButtonWentDownAndWentUpLastExactlyOneFrame) {
  input.InjectMouseButton(0, true);
  Step();
  EXPECT_EQ(Mouse(0), (Reading{true, true, false}));
  Step();
  EXPECT_EQ(Mouse(0), (Reading{false, true, false}));
  input.InjectMouseButton(0, false);
  Step();
  EXPECT_EQ(Mouse(0), (Reading{false, false, true}));
  Step();
  EXPECT_EQ(Mouse(0), (Reading{false, false, false}));
  EXPECT_EQ(Mouse(1), (Reading{false, false, false}));
}

TEST_F(MouseKeyTest, PressAndReleaseInsideOneFrameReadAsDownAndUpInThatFrame) {
  input.InjectMouseButton(2, true);
  input.InjectMouseButton(2, false);
  input.InjectKey(Key::Space, true);
  input.InjectKey(Key::Space, false);
  Step();
  // held is false because the button is up again by the time the frame is read; both edges are
  // still reported, so a quick click is not lost.
  EXPECT_EQ(Mouse(2), (Reading{true, false, true}));
  EXPECT_EQ(KeyReading(Key::Space), (Reading{true, false, true}));
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  Step();
  EXPECT_EQ(Mouse(2), (Reading{false, false, false}));
  EXPECT_EQ(KeyReading(Key::Space), (Reading{false, false, false}));
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
}

TEST_F(MouseKeyTest, SdlMouseButtonsAreNumberedLeftRightMiddleAndPositionedFromTheBottomLeft) {
  input.HandleEvent(MouseButtonEvent(SDL_BUTTON_RIGHT, true, 100, 50));
  Step();
  // SDL counts left 1, middle 2, right 3, while Input counts left 0, right 1, middle 2, so the
  // numbers have to be translated, not just shifted.
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(2));
  // SDL measures y from the top: 600 - 50 = 550.
  EXPECT_EQ(Input::MousePosition(), glm::vec2(100, 550));
  input.HandleEvent(MouseButtonEvent(SDL_BUTTON_MIDDLE, true, 100, 50));
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(2));
}

TEST_F(MouseKeyTest, MouseAxesFollowThisFramesMovementOnlyAndIgnoreTheFirstPosition) {
  input.HandleEvent(MouseMotionEvent(400, 300));
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "where the pointer first appears is no movement";
  input.HandleEvent(MouseMotionEvent(420, 290));
  input.HandleEvent(MouseMotionEvent(430, 280));
  Step();
  // The two moves add up: 400 to 430 is 30 pixels and reads 3.0, so one pixel counts 0.1. From 300
  // to 280 is 20 pixels up, which gives +2.0.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 2.0f) << "up the screen is positive";
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(MouseKeyTest, SdlKeysMapByScancodeAndRepeatsAreNotNewPresses) {
  input.HandleEvent(KeyEvent(SDL_SCANCODE_W, true));
  Step();
  EXPECT_EQ(KeyReading(Key::W), (Reading{true, true, false}));
  // The third argument marks a key repeat. It must leave the key held without a second down edge.
  input.HandleEvent(KeyEvent(SDL_SCANCODE_W, true, true));
  Step();
  EXPECT_EQ(KeyReading(Key::W), (Reading{false, true, false}));
  input.HandleEvent(KeyEvent(SDL_SCANCODE_W, false));
  Step();
  EXPECT_EQ(KeyReading(Key::W), (Reading{false, false, true}));
}

TEST_F(MouseKeyTest, LosingFocusReleasesHeldKeysAndButtons) {
  input.InjectKey(Key::D, true);
  input.InjectMouseButton(0, true);
  Step();
  input.InjectFocusLost();
  Step();
  EXPECT_EQ(KeyReading(Key::D), (Reading{false, false, true}));
  EXPECT_EQ(Mouse(0), (Reading{false, false, true}));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST(KeyNames, EveryKeyRoundTripsThroughItsName) {
  // Starts at 1, so the enum's value 0 needs no name.
  for (int k = 1; k < kKeyCount; ++k) {
    const Key key = static_cast<Key>(k);
    ASSERT_FALSE(KeyName(key).empty());
    EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
  }
  // A name that matches no key gives nullopt, and the match is strict enough to refuse lower-case
  // "space". An unknown scancode gives Key::None instead.
  EXPECT_EQ(KeyFromName("space"), std::nullopt);
  EXPECT_EQ(KeyFromScancode(SDL_SCANCODE_LSHIFT), Key::LeftShift);
  EXPECT_EQ(KeyFromScancode(-3), Key::None);
}

TEST(InputWithoutSystem, ReadsAsUntouchedButStillAnswersOnScreenControls) {
  World world;
  ASSERT_EQ(world.TryGet<InputSystem>(), nullptr);
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetKey(Key::A));
  // Values from on-screen controls do not pass through an InputSystem, so the axis answers even
  // though none exists here.
  VirtualInput::SetAxis("Horizontal", 0.5f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
}

} // namespace
