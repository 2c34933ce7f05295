/*
 * Runs three small jobs through stepped frames: a crane steered by axes or keys, a toggle that
 * plays a tween back and forth, and a car pushed through its rigidbody. Crane input is injected
 * into InputSystem, frames are stepped, and the resulting local angles are compared in degrees.
 * The toggle is checked straight after each Play call, while the car is given 50 frames to reach
 * its speed.
 */
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/tasks/CraneCont.h"
#include "game/tasks/DoTweenToggle.h"
#include "game/tasks/MoveCar.h"
#include "tests/game/tasks/TaskFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

class CraneTest : public TaskFixture {
protected:
  void SetUp() override {
    crane = &NewSceneObject<CraneCont>("Crane");
    handle = &tq::Scene::CreateChild(crane->GetGameObject(), "Handle").GetTransform();
    clinder = &tq::Scene::CreateChild(handle->GetGameObject(), "Clinder").GetTransform();
    crane->Handle = handle;
    crane->Clinder = clinder;
    RunLevel();
    Step();
  }
  void Hold(std::string_view axis, float value, float seconds) {
    // Converts time to frames of 0.02 s, so 8 s is 400 frames; the axis is injected for exactly
    // the frames that are stepped.
    const int frames = static_cast<int>(seconds / 0.02f);
    input->InjectAxis(axis, value, frames);
    Step(frames);
  }
  CraneCont* crane = nullptr;
  tq::Transform* handle = nullptr;
  tq::Transform* clinder = nullptr;
};

// Brings angles above 180 into the negative range: 330 becomes -30, while 15 stays 15.
float SignedAngle(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// Full stick means 30 degrees of tilt, with the sign reversed, or 15 degrees of turn, and half a
// stick means half the angle. Over 8 s a speed would carry the part on past these values, while a
// target is reached and held.
TEST_F(CraneTest, TheSticksSetTargetAnglesNotSpeeds) {
  struct Case {
    const char* axis;
    float value;
    float tilt, turn; // expected Clinder X and Handle Y, degrees
  } cases[] = {
      {"CraneVertical", 0.5f, -15.0f, 0.0f},   {"CraneVertical", 1.0f, -30.0f, 0.0f},
      {"CraneVertical", -1.0f, 30.0f, 0.0f},   {"CraneHorizontal", 1.0f, 0.0f, 15.0f},
      {"CraneHorizontal", -0.5f, 0.0f, -7.5f},
  };
  for (const Case& c : cases) {
    clinder->SetLocalRotation(glm::quat(1, 0, 0, 0));
    handle->SetLocalRotation(glm::quat(1, 0, 0, 0));
    Hold(c.axis, c.value, 8.0f);
    EXPECT_NEAR(SignedAngle(clinder->LocalEulerAngles().x), c.tilt, 0.3f) << c.axis << " " << c.value;
    EXPECT_NEAR(SignedAngle(handle->LocalEulerAngles().y), c.turn, 0.3f) << c.axis << " " << c.value;
  }
}

TEST_F(CraneTest, ReleasingTheStickLeavesThePartWhereItIs) {
  Hold("CraneVertical", 1.0f, 0.5f);
  Step();
  const float reached = SignedAngle(clinder->LocalEulerAngles().x);
  // Half a second is too short to reach the -30 target, so the part is caught on its way and a
  // later drift in either direction would show.
  EXPECT_LT(reached, -2.0f);
  EXPECT_GT(reached, -30.0f);
  Step(100);
  EXPECT_EQ(crane->Vertical, 0.0f);
  EXPECT_NEAR(SignedAngle(clinder->LocalEulerAngles().x), reached, 1e-3f);
}

TEST_F(CraneTest, TheKeysWorkTheSameAxes) {
  struct Case {
    tq::Key key;
    float tilt, turn;
  } cases[] = {{CraneCont::kRaise, -30.0f, 0.0f},
               {CraneCont::kLower, 30.0f, 0.0f},
               {CraneCont::kTurnRight, 0.0f, 15.0f},
               {CraneCont::kTurnLeft, 0.0f, -15.0f}};
  for (const Case& c : cases) {
    clinder->SetLocalRotation(glm::quat(1, 0, 0, 0));
    handle->SetLocalRotation(glm::quat(1, 0, 0, 0));
    input->InjectKey(c.key, true);
    Step(400);
    EXPECT_NEAR(SignedAngle(clinder->LocalEulerAngles().x), c.tilt, 0.3f) << tq::KeyName(c.key);
    EXPECT_NEAR(SignedAngle(handle->LocalEulerAngles().y), c.turn, 0.3f) << tq::KeyName(c.key);
    // Released inside the loop, or the held key would still steer the crane in the next row.
    input->InjectKey(c.key, false);
    Step(50); // a key axis eases back to 0 over a few frames
  }
}

class DoTweenToggleTest : public TaskFixture {};

TEST_F(DoTweenToggleTest, PlaysForwardBackwardForward) {
  auto& toggle = NewSceneObject<DoTweenToggle>("BonnetButton");
  auto& tween = tq::Scene::CreateChild(toggle.GetGameObject(), "Bonnet").AddComponent<tq::Tween>();
  tween.AutoPlay = false;
  toggle.Ani = &tween;
  Record(toggle.OnForward, "forward");
  Record(toggle.OnBackwward, "backward");
  RunLevel();
  Step();
  toggle.Play();
  EXPECT_TRUE(tween.IsPlaying());
  EXPECT_FALSE(tween.IsBackwards());
  // No frame is stepped between the calls, so each further Play reverses a tween that is still
  // under way.
  toggle.Play();
  EXPECT_TRUE(tween.IsBackwards());
  toggle.Play();
  EXPECT_FALSE(tween.IsBackwards());
  EXPECT_EQ(journal, (std::vector<std::string>{"forward", "backward", "forward"}));
}

class MoveCarTest : public TaskFixture {};

TEST_F(MoveCarTest, DrivesTheBodyAlongItsForwardAtTheSetSpeed) {
  auto& mover = NewSceneObject<MoveCar>("Car");
  tq::GameObject& car = mover.GetGameObject();
  // A yaw of 90 degrees turns forward away from world z, so a mover that drove along world z would
  // fail.
  car.GetTransform().SetEulerAngles({0, 90, 0});
  car.AddComponent<tq::BoxCollider>();
  auto& body = car.AddComponent<tq::Rigidbody>();
  // Without gravity there is no falling speed in the velocity, which lets its length be compared
  // with 3.
  body.useGravity = false;
  mover.m_Rigidbody = &body;
  mover.m_Speed = 3.0f;
  RunLevel();
  Step(50);
  const glm::vec3 v = body.Velocity();
  const glm::vec3 expected = car.GetTransform().Forward() * 3.0f;
  EXPECT_NEAR(v.x, expected.x, 0.05f);
  EXPECT_NEAR(v.z, expected.z, 0.05f);
  EXPECT_NEAR(glm::length(v), 3.0f, 0.05f);
}

} // namespace
} // namespace game_test
