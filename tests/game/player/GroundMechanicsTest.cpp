// The locomotion step on a real physics floor with the shipped Player controller.

#include "game/player/GroundMechanics.h"

#include "engine/core/Time.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// Checks the locomotion step against a real floor: ground rays, the snap to the ground, root
// motion turned into velocity, turning, blocking and jumping. Most tests step whole frames, so
// that input, physics and animation work together, and then read the body, the animator and the
// amounts kept by locomotion. Where a single call has to be isolated, they call Move or
// OnAnimatorMove directly between frames. The jump tests depend on the animator being in its
// Grounded state when the press is read.
class GroundMechanicsTest : public PlayerFixture {};

TEST_F(GroundMechanicsTest, StandsGroundedAfterTheRosterStartedIt) {
  BuildLevel(NewScene());
  Start();
  ASSERT_TRUE(locomotion->Initialised());
  Step(10);
  EXPECT_TRUE(locomotion->IsGrounded());
  EXPECT_TRUE(animator->GetBool("OnGround"));
  EXPECT_TRUE(animator->applyRootMotion);
  EXPECT_NEAR(player->GetTransform().Position().y, 0.0f, 1e-3f);
  // On the ground the height is frozen, so physics cannot push the body up or down and the snap
  // alone sets y.
  EXPECT_EQ(body->constraints, tq::RigidbodyConstraints::FreezeRotation | tq::RigidbodyConstraints::FreezePositionY);
}

TEST_F(GroundMechanicsTest, RootMotionBecomesAFlatVelocityAndCarriesThePlayerForward) {
  BuildLevel(NewScene());
  Start();
  Stick(0, 1, 90);
  Step(90);
  const glm::vec3 v = body->Velocity();
  // Compared exactly: the vertical part is set to zero on the ground, not merely small.
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_GT(v.z, 2.0f) << "a full stick runs";
  EXPECT_NEAR(v.x, 0.0f, 0.05f);
  EXPECT_GT(player->GetTransform().Position().z, 3.0f);
  EXPECT_GT(animator->GetFloat("Forward"), 0.9f);
  // Velocity is the last evaluation's travel over the frame time.
  const glm::vec3 travel = animator->DeltaPosition();
  EXPECT_NEAR(v.z, travel.z / tq::Time::DeltaTime(), 1e-3f);
}

TEST_F(GroundMechanicsTest, AnObstacleStopsForwardMotionButNotTheTurn) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  // The wall is 0.2 m deep around z = 1.2, so its near face is at 1.1. With 0.28 m for the capsule
  // and 5 cm of slack, the player has to stop before z = 0.87.
  Box(scene, "Wall", {0, 1, 1.2f}, {4, 2, 0.2f}, kPropsLayer);
  Start();
  Stick(0, 1, 100);
  Step(100);
  const float stoppedAt = player->GetTransform().Position().z;
  EXPECT_FALSE(locomotion->CanMoveForward);
  EXPECT_FALSE(animator->GetBool("CanMove"));
  EXPECT_LT(stoppedAt, 1.1f - 0.28f + 0.05f) << "the capsule never reaches the wall";
  EXPECT_LT(animator->GetFloat("Forward"), 0.05f);
  // Steering right while blocked: forward stays 0, "Turn" follows the stick, the body turns in
  // place at the stationary rate (180 deg/s per radian).
  Stick(1, 0, 10);
  const float yaw0 = Yaw();
  Step(1);
  EXPECT_EQ(locomotion->ForwardAmount(), 0.0f);
  const float turn = locomotion->TurnAmount();
  EXPECT_NEAR(turn, glm::radians(90.0f), 0.05f);
  // A stick at right angles gives a turn of about 1.571, so one frame of 0.02 s turns the body by
  // 1.571 * 180 * 0.02, about 5.65 degrees.
  EXPECT_NEAR(Yaw() - yaw0, turn * 180.0f * tq::Time::DeltaTime(), 0.3f);
  Step(9);
  EXPECT_GT(animator->GetFloat("Turn"), 0.5f);
  EXPECT_NEAR(player->GetTransform().Position().z, stoppedAt, 0.02f);
}

TEST_F(GroundMechanicsTest, AJumpOutsideGroundedIsIgnoredAndNotRemembered) {
  BuildLevel(NewScene());
  Start();
  Step(5);
  animator->Play("Kneel");
  Step(1);
  ASSERT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
  input.InjectButton("Jump", 1);
  // The press is read in this frame, while Kneel is playing.
  Step(1);
  animator->Play("Grounded");
  // Ten frames back in Grounded give a remembered jump time to show itself as height or upward
  // speed.
  Step(10);
  EXPECT_TRUE(locomotion->IsGrounded());
  EXPECT_NEAR(player->GetTransform().Position().y, 0.0f, 1e-3f);
  EXPECT_EQ(body->Velocity().y, 0.0f);
}

TEST_F(GroundMechanicsTest, AJumpInGroundedTakesOffWithShortRaysAndLands) {
  BuildLevel(NewScene());
  Start();
  Step(5);
  input.InjectButton("Jump", 1);
  Step(1);
  EXPECT_FALSE(locomotion->IsGrounded());
  EXPECT_EQ(locomotion->m_GroundCheckDistance, 0.0f) << "rays of length 0 right after take-off";
  Step(2);
  EXPECT_GT(body->Velocity().y, 0.0f);
  EXPECT_EQ(locomotion->m_GroundCheckDistance, 0.01f) << "short rays while rising";
  EXPECT_EQ(locomotion->m_GroundCheckDistanceOffset, 0.01f);
  float highest = 0.0f;
  // The flight takes about 2 * 12 / 19.62 = 1.22 s, or 61 frames; the limit of 150 ends the loop
  // if the player never lands.
  for (int i = 0; i < 150 && !locomotion->IsGrounded(); ++i) {
    Step(1);
    highest = std::max(highest, player->GetTransform().Position().y);
  }
  EXPECT_TRUE(locomotion->IsGrounded());
  // 12 m/s under doubled gravity: 12² / (2 · 19.62) ≈ 3.67 m.
  EXPECT_NEAR(highest, 3.67f, 0.25f);
  // If the rays stayed at 0.01 m after the rise, a fast fall could pass the floor between two
  // frames without finding it.
  EXPECT_FLOAT_EQ(locomotion->m_GroundCheckDistance, 0.2f) << "full rays again for the landing";
  Step(10);
  EXPECT_NEAR(player->GetTransform().Position().y, 0.0f, 0.02f);
}

TEST_F(GroundMechanicsTest, OneRayOverALedgeSettlesHalfwayAndStaysGrounded) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene, {0, 0.05f, 0});
  Start();
  // Replace the floor by a ledge: only the forward ray (0.2 m ahead) finds ground at y = 0.
  scene.Find("Floor")->GetTransform().SetPosition({0, -0.1f, 20.1f});
  // The floor was moved through its transform, so physics has to take over the new place before
  // rays are cast against it.
  physics.Sync();
  player->GetTransform().SetPosition({0, 0.05f, 0});
  Step(1);
  // Read after the step, because that frame may already have moved the body a little.
  const float y0 = player->GetTransform().Position().y;
  locomotion->Move(glm::vec3(0.0f), false);
  EXPECT_TRUE(locomotion->IsGrounded());
  EXPECT_FLOAT_EQ(locomotion->BackwardGroundPoint().y, y0) << "the missed ray keeps the body position";
  EXPECT_NEAR(locomotion->ForwardGroundPoint().y, 0.0f, 1e-4f);
  // With y0 = 0.05 the middle is 0.025 and the factor is 0.02 * 15 = 0.3, so one call lowers the
  // body to 0.0425. The cap at 1 keeps a long frame from overshooting the middle.
  const float expected = y0 + ((0.0f + y0) * 0.5f - y0) * std::min(1.0f, tq::Time::DeltaTime() * 15.0f);
  EXPECT_NEAR(player->GetTransform().Position().y, expected, 1e-5f);
}

TEST_F(GroundMechanicsTest, AStickBackwardsGivesANegativeForwardAmount) {
  BuildLevel(NewScene());
  Start();
  Step(2);
  locomotion->Move({0, 0, -1}, false);
  EXPECT_LT(locomotion->ForwardAmount(), -0.99f);
  // Straight back is half a turn either way, so the sign is left open and the size alone is
  // compared with pi.
  EXPECT_NEAR(std::abs(locomotion->TurnAmount()), glm::pi<float>(), 1e-3f);
}

TEST_F(GroundMechanicsTest, AtTimeScaleZeroNeitherSnapNorRootMotionMoveTheBody) {
  BuildLevel(NewScene(), {0, 0.05f, 0});
  Start();
  tq::Time::SetTimeScale(0.0f);
  // One frame is run so that the zero time scale reaches the frame time. Velocity is travel
  // divided by that time, so this is the case where a division by zero would show up in the
  // position.
  Step(1);
  const glm::vec3 before = player->GetTransform().Position();
  locomotion->Move({0, 0, 1}, false);
  locomotion->OnAnimatorMove();
  EXPECT_EQ(player->GetTransform().Position(), before);
}

} // namespace
} // namespace game_test
