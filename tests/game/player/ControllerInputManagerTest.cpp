// The player's control input: camera-relative moves, walk and run, jump latch and the lock.

#include "game/player/ControllerInputManager.h"

#include "engine/core/Log.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// Feeds stick and button input to the player and reads the move that the controls pass on to
// locomotion. The level is built and started first; input is then injected for a number of frames
// and takes effect as the frames are stepped. Some tests look at the move vector itself, others at
// how far the player travelled. Together they cover the camera frame, the walk switch, the control
// lock and the component being disabled.
class ControllerInputManagerTest : public PlayerFixture {};

TEST_F(ControllerInputManagerTest, WithoutACameraItWarnsAndUsesWorldAxes) {
  BuildLevel(NewScene());
  Start();
  EXPECT_EQ(controls->CameraReference(), nullptr);
  // The count of one also shows that the warning is not repeated.
  EXPECT_EQ(log.Count(std::string(ControllerInputManager::kNoCameraWarning) + " ('Player')"), 1);
  Stick(1, 0, 1);
  Step(1);
  EXPECT_NEAR(controls->LastMove().x, 1.0f, 1e-5f);
  EXPECT_NEAR(controls->LastMove().z, 0.0f, 1e-5f);
}

TEST_F(ControllerInputManagerTest, TheStickIsRelativeToTheGameplayCameraFlattened) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  BuildCameraRig(scene);
  Start();
  ASSERT_EQ(controls->CameraReference(), &brain->GetTransform());
  // Look down at 40 degrees, heading along +X.
  brain->GetTransform().SetRotation(glm::quat(glm::radians(glm::vec3(40.0f, 90.0f, 0.0f))));
  rig->MainCamera = nullptr; // keep the brain from placing the camera again
  brain->SetEnabled(false);
  Stick(0, 1, 1);
  Step(1);
  // Without flattening, the 40 degree tilt would give about (0.77, -0.64, 0), and the player would
  // slow down whenever the camera looks down.
  const glm::vec3 move = controls->LastMove();
  EXPECT_NEAR(move.x, 1.0f, 1e-4f) << "camera forward flattened and normalised";
  EXPECT_NEAR(move.y, 0.0f, 1e-4f);
  EXPECT_NEAR(move.z, 0.0f, 1e-4f);
}

TEST_F(ControllerInputManagerTest, WalkModeHalvesTheStickAndTwoRunPressesReturnToRunning) {
  BuildLevel(NewScene());
  Start();
  EXPECT_TRUE(controls->RunMode());
  Stick(1, 1, 1);
  Step(1);
  // A diagonal stick gives (1, 1) with length 1.414, passed on unshortened; in walk mode the same
  // stick gives 0.707.
  EXPECT_NEAR(glm::length(controls->LastMove()), std::sqrt(2.0f), 1e-4f) << "GroundMechanics normalises it";
  input.InjectButton("Run", 1);
  Stick(1, 1, 1);
  Step(1);
  EXPECT_FALSE(controls->RunMode());
  EXPECT_NEAR(glm::length(controls->LastMove()), std::sqrt(2.0f) * 0.5f, 1e-4f);
  // Lets the first press run out, so that the next one counts as a new press and not as the same
  // button still held.
  Step(2);
  input.InjectButton("Run", 1);
  Step(1);
  EXPECT_TRUE(controls->RunMode());
}

TEST_F(ControllerInputManagerTest, WithoutControlTheCharacterGetsAZeroMoveAndNoPressIsRead) {
  BuildLevel(NewScene());
  Start();
  Step(3);
  hub->SetControlls(false);
  EXPECT_FALSE(controls->CanControl);
  Stick(0, 1, 30);
  input.InjectButton("Run", 1);
  input.InjectButton("Jump", 1);
  Step(30);
  // Run mode is still on, so the Run press made during the lock did not toggle it.
  EXPECT_TRUE(controls->RunMode());
  EXPECT_TRUE(locomotion->IsGrounded()) << "the jump press was not read";
  EXPECT_NEAR(player->GetTransform().Position().z, 0.0f, 0.01f);
  EXPECT_TRUE(animator->GetBool("OnGround")) << "the character still gets its ground checks";
  hub->SetControlls(true);
  Stick(0, 1, 30);
  Step(30);
  EXPECT_GT(player->GetTransform().Position().z, 0.5f);
}

TEST_F(ControllerInputManagerTest, ItTicksOnlyWhileEnabled) {
  BuildLevel(NewScene());
  Start();
  controls->SetEnabled(false);
  Stick(0, 1, 30);
  Step(30);
  EXPECT_NEAR(player->GetTransform().Position().z, 0.0f, 0.01f);
  controls->SetEnabled(true);
  // The first 30 frames of stick were used up while the component was off, so the input is
  // injected again.
  Stick(0, 1, 30);
  Step(30);
  EXPECT_GT(player->GetTransform().Position().z, 0.5f);
}

} // namespace
} // namespace game_test
