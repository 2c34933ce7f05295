/*
 * Feeds injected fingers, mouse and gamepad input to an orbit camera's input component and reads
 * back the two axis values it writes. The axes are checked directly, so no rendering camera or
 * brain is involved. Each test also shows when the values fall back to zero.
 */
#include "engine/camera/OrbitCameraInput.h"

#include "engine/camera/OrbitCamera.h"
#include "tests/engine/ui/UiFixture.h"

namespace tq::test {
namespace {

// The screen is 1920 x 1080; fingers right of 768 px (40 %) turn the camera.
class OrbitCameraInputTest : public UiFixture {
protected:
  // The frame run here gives both components their start before any input arrives.
  OrbitCameraInputTest() {
    GameObject& go = ActiveScene().CreateObject("Orbit");
    orbit = &go.AddComponent<OrbitCamera>();
    feed = &go.AddComponent<OrbitCameraInput>();
    Step();
  }
  // Runs ahead of the base fixture's destructor, so the objects go while the fixture's own members
  // still exist.
  ~OrbitCameraInputTest() override { world.DestroyAll(); }
  glm::vec2 Input() const { return {orbit->XAxis.InputAxisValue, orbit->YAxis.InputAxisValue}; }

  OrbitCamera* orbit = nullptr;
  OrbitCameraInput* feed = nullptr;
};

TEST_F(OrbitCameraInputTest, AFingerOnTheRightTurnsAtATenthOfItsMovementUntilItLifts) {
  EXPECT_TRUE(orbit->XAxis.InputAxisName.empty()); // the camera reads only the values written here
  const int finger = FingerDown({1500, 500});
  // 40 px right and 20 px up the screen become 4 and -2: a tenth, with the sign of the pixel
  // movement kept.
  FingerMove(finger, {1540, 480});
  EXPECT_NEAR(Input().x, 4.0f, 1e-4f);
  EXPECT_NEAR(Input().y, -2.0f, 1e-4f);
  Step(); // resting: the last movement keeps acting
  EXPECT_NEAR(Input().x, 4.0f, 1e-4f);
  FingerUp(finger, {1540, 480});
  EXPECT_EQ(Input(), glm::vec2(0.0f));
}

TEST_F(OrbitCameraInputTest, FingersOnTheLeftOrOnTheUiNeverTurnIt) {
  const int left = FingerDown({300, 500});
  FingerMove(left, {360, 500});
  EXPECT_EQ(Input(), glm::vec2(0.0f));
  FingerUp(left, {360, 500});

  GameObject& canvas = MakeCanvas();
  MakeBox(canvas, "Panel", {1400, 300}, {400, 400}); // an image catches pointers
  Step();
  // The same spot turned the camera in the test above, so only the panel can explain the zero.
  const int onPanel = FingerDown({1500, 500});
  FingerMove(onPanel, {1560, 500});
  EXPECT_EQ(Input(), glm::vec2(0.0f));
}

TEST_F(OrbitCameraInputTest, TheMouseTurnsItOnlyWhileTheMiddleButtonIsHeld) {
  input.InjectMouseMove({900, 500});
  Step();
  // Both positions are right of 768 px, so the side of the screen is not what keeps the value at
  // zero.
  input.InjectMouseMove({960, 500});
  Step();
  EXPECT_EQ(Input().x, 0.0f);
  input.InjectMouseButton(2, true);
  Step();
  input.InjectMouseMove({1020, 500});
  Step();
  EXPECT_GT(Input().x, 0.0f);
  input.InjectMouseButton(2, false);
  Step();
  EXPECT_EQ(Input().x, 0.0f);
}

TEST_F(OrbitCameraInputTest, TheRightStickTurnsIt) {
  // Full deflection arrives as 1, without the tenth applied to finger pixels.
  input.InjectGamepadAxis(GamepadAxis::RightX, 1.0f);
  Step();
  EXPECT_NEAR(Input().x, 1.0f, 1e-4f);
  input.InjectGamepadAxis(GamepadAxis::RightX, 0.0f);
  Step();
  EXPECT_NEAR(Input().x, 0.0f, 1e-4f);
}

} // namespace
} // namespace tq::test
