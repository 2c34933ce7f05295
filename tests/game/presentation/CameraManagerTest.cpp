// The gameplay camera's input: touch on the right of the screen, the middle mouse button, the
// lock while the player has no control; and the rig's small operations.

#include "game/presentation/CameraManager.h"

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// The tests inject input, run a frame, and read back what the rig wrote to the orbit camera's
// axes.
class CameraManagerTest : public PlayerFixture {
protected:
  void Build(bool mobile) {
    tq::Scene& scene = NewScene();
    BuildLevel(scene);
    BuildCameraRig(scene);
    Start();
    // The flag sits on the hub, which exists only once BuildLevel has run. It selects touch when
    // true and the mouse when false.
    hub->Mobile = mobile;
  }
  glm::vec2 Written() const { return {orbit->XAxis.InputAxisValue, orbit->YAxis.InputAxisValue}; }
  float Width() const { return static_cast<float>(tq::Screen::Width()); }
};

TEST_F(CameraManagerTest, InitClearsTheAxisNamesFindsThePlayerAndCullsLayerEleven) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  BuildCameraRig(scene);
  // Set after the rig is built and before Start, so that it is the rig's initialisation that has
  // to clear them; for this order the test does not use Build.
  orbit->XAxis.InputAxisName = "Mouse X";
  orbit->YAxis.InputAxisName = "Mouse Y";
  Start();
  EXPECT_EQ(orbit->XAxis.InputAxisName, "");
  EXPECT_EQ(orbit->YAxis.InputAxisName, "");
  EXPECT_EQ(rig->Controller.Get(), controls);
  ASSERT_NE(rig->camera.Get(), nullptr);
  for (int layer = 0; layer < 32; ++layer)
    EXPECT_EQ(rig->camera->layerCullDistances[static_cast<size_t>(layer)], layer == 11 ? 35.0f : 0.0f) << layer;
}

TEST_F(CameraManagerTest, AFingerOnTheRightTurnsTheCameraAndLiftingItStops) {
  Build(true);
  const int finger = input.InjectTouchBegin({Width() * 0.8f, 300});
  Step(1);
  input.InjectTouchMove(finger, {Width() * 0.8f + 20, 290});
  Step(1);
  EXPECT_NEAR(Written().x, 2.0f, 1e-4f) << "0.1 x the pixel delta";
  EXPECT_NEAR(Written().y, -1.0f, 1e-4f);
  // No touch event is injected in these frames, so the written value must survive without new
  // movement.
  Step(3);
  EXPECT_NEAR(Written().x, 2.0f, 1e-4f) << "a resting finger keeps the last turn";
  input.InjectTouchEnd(finger, {Width() * 0.8f + 20, 290});
  Step(1);
  EXPECT_EQ(Written(), glm::vec2(0.0f));
}

TEST_F(CameraManagerTest, TheLeftFortyPercentNeverTurnsTheCamera) {
  Build(true);
  const int finger = input.InjectTouchBegin({Width() * 0.1f, 300});
  Step(1);
  for (int i = 1; i <= 10; ++i) {
    // Runs from 0.129 to 0.39 of the width in ten moves, so the finger stays left of the 40
    // percent line throughout.
    input.InjectTouchMove(finger, {Width() * (0.1f + 0.029f * static_cast<float>(i)), 300});
    Step(1);
    EXPECT_EQ(Written(), glm::vec2(0.0f)) << i;
  }
  input.InjectTouchEnd(finger, {Width() * 0.39f, 300});
  Step(1);
}

TEST_F(CameraManagerTest, WithoutControlTheCameraGetsZeroInput) {
  Build(true);
  const int finger = input.InjectTouchBegin({Width() * 0.8f, 300});
  Step(1);
  hub->SetControlls(false);
  // The 40 pixels moved while locked must not be saved up. The next move goes from 40 to 60, and
  // 0.1 x 20 gives the expected 2; counting from the touch's start would give 6.
  input.InjectTouchMove(finger, {Width() * 0.8f + 40, 300});
  Step(1);
  EXPECT_EQ(Written(), glm::vec2(0.0f));
  hub->SetControlls(true);
  input.InjectTouchMove(finger, {Width() * 0.8f + 60, 300});
  Step(1);
  EXPECT_NEAR(Written().x, 2.0f, 1e-4f);
}

TEST_F(CameraManagerTest, OnDesktopOnlyTheMiddleMouseButtonTurnsIt) {
  Build(false);
  // Gives the pointer a known position first, so the next move is a plain 50 pixels.
  input.InjectMouseMove({600, 300});
  Step(1);
  input.InjectMouseMove({650, 300});
  Step(1);
  EXPECT_EQ(Written(), glm::vec2(0.0f)) << "moving without the button";
  input.InjectMouseButton(2, true);
  input.InjectMouseMove({700, 300});
  Step(1);
  EXPECT_GT(Written().x, 0.0f);
  input.InjectMouseButton(2, false);
  Step(1);
  EXPECT_EQ(Written(), glm::vec2(0.0f));
}

TEST_F(CameraManagerTest, TheRightStickFeedsTheSameInput) {
  Build(false);
  input.InjectGamepadAxis(tq::GamepadAxis::RightX, 0.75f);
  Step(1);
  EXPECT_GT(Written().x, 0.5f);
  // Compared with the engine's own axis reading instead of 0.75, since the dead zone may alter the
  // raw value.
  EXPECT_EQ(Written().x, tq::Input::GetAxis(CameraManager::kStickX)) << "the stick's own dead zone applies";
  input.InjectGamepadAxis(tq::GamepadAxis::RightX, 0.0f);
  Step(1);
  EXPECT_EQ(Written().x, 0.0f);
}

TEST_F(CameraManagerTest, AnimatorsAreAddedOnceAndRotateToSetsTheHeadingAtOnce) {
  Build(false);
  tq::GameObject& shaker = tq::Scene::CreateChild(*player, "Shaker");
  auto& a = shaker.AddComponent<tq::Animator>();
  // Taken after the start, so animators the rig already holds do not affect the count; the second
  // add of the same pointer must change nothing.
  const size_t before = rig->CameraAnimators.size();
  rig->AddCameraAnimator(&a);
  rig->AddCameraAnimator(&a);
  EXPECT_EQ(rig->CameraAnimators.size(), before + 1);
  rig->CameraRotateTo(90.0f);
  // Read without a Step in between, so the heading must be written by the call itself and not by a
  // later camera update.
  EXPECT_EQ(orbit->XAxis.Value, 90.0f);
  const tq::CameraBlendDefinition cut{tq::CameraBlendStyle::Cut, 0.0f, {}};
  rig->BlendModeChange(cut);
  EXPECT_EQ(brain->DefaultBlend.style, tq::CameraBlendStyle::Cut);
}

} // namespace
} // namespace game_test
