#include "game/presentation/CarTimlineMovement.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/game/LevelFixture.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace game_test {
namespace {

class CarTimlineMovementTest : public LevelFixture {
protected:
  CarTimlineMovementTest() {
    car = &NewSceneObject<CarTimlineMovement>("Car");
    wheel = &tq::Scene::CreateChild(car->GetGameObject(), "Wheel").GetTransform();
    car->Wheels.push_back(wheel);
  }
  // The wheel's turn about its own x axis, degrees (-180..180).
  float WheelAngle() const {
    const glm::quat q = wheel->LocalRotation();
    return glm::degrees(2.0f * std::atan2(q.x, q.w));
  }
  CarTimlineMovement* car = nullptr;
  tq::Transform* wheel = nullptr;
};

TEST_F(CarTimlineMovementTest, TheFirstFrameMeasuresFromTheOriginAndAStillCarKeepsItsWheels) {
  car->GetTransform().SetPosition({0.0f, 0.0f, 0.1f});
  RunLevel();
  Step(); // 0.1 m forward in 0.02 s: velocity 0.1 * 5 = 0.5, turn 100 * 0.5 * 0.02 = 1 degree
  EXPECT_NEAR(car->velocity, 0.5f, 1e-4f);
  EXPECT_NEAR(WheelAngle(), 1.0f, 1e-3f);
  Step(10);
  EXPECT_EQ(car->velocity, 0.0f);
  EXPECT_NEAR(WheelAngle(), 1.0f, 1e-3f) << "a car standing still does not turn its wheels";
}

TEST_F(CarTimlineMovementTest, WheelsTurnWithTheSquareOfTheStepAndBackwardsWhenReversing) {
  car->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  RunLevel();
  Step();
  const struct {
    glm::vec3 step; // world metres per frame
    float velocity;
  } rows[] = {
      {{0.02f, 0.0f, 0.0f}, 0.02f},   // forward along the turned car's z: 0.02 * (0.02 / 0.02)
      {{0.04f, 0.0f, 0.0f}, 0.08f},   // twice the step, four times the measure
      {{-0.02f, 0.0f, 0.0f}, -0.02f}, // reversing
      {{0.0f, 0.0f, 0.05f}, 0.0f},    // sideways: no forward component
  };
  for (const auto& row : rows) {
    const float before = WheelAngle();
    car->GetTransform().SetPosition(car->GetTransform().Position() + row.step);
    Step();
    EXPECT_NEAR(car->velocity, row.velocity, 1e-4f);
    EXPECT_NEAR(WheelAngle() - before, 100.0f * row.velocity * 0.02f, 1e-3f);
  }
}

// A physics car puts its wheel models back on their colliders' pose every frame; a cutscene that
// moves the car by its transform never spins those, so the turn must build up on top of the pose.
TEST_F(CarTimlineMovementTest, WheelsKeepTurningWhenTheirPoseIsPutBackEveryFrame) {
  const glm::quat pose = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
  RunLevel();
  Step();
  float turned = 0.0f;
  for (int i = 0; i < 5; ++i) {
    wheel->SetLocalRotation(pose); // what the car's controller does before the cutscene's step
    car->GetTransform().SetPosition(car->GetTransform().Position() + glm::vec3(0, 0, 0.02f));
    Step();
    turned += 100.0f * car->velocity * 0.02f;
    const glm::quat expected = pose * glm::angleAxis(glm::radians(turned), glm::vec3(1, 0, 0));
    EXPECT_GT(std::abs(glm::dot(expected, wheel->LocalRotation())), 0.99999f) << "frame " << i;
  }
  EXPECT_GT(turned, 0.1f);
}

TEST_F(CarTimlineMovementTest, AFrameWithoutTimeLeavesTheWheelsAlone) {
  RunLevel();
  Step();
  tq::Time::SetTimeScale(0.0f);
  car->GetTransform().SetPosition({0.0f, 0.0f, 1.0f});
  Step();
  EXPECT_EQ(car->velocity, 0.0f);
  EXPECT_TRUE(std::isfinite(WheelAngle()));
  EXPECT_NEAR(WheelAngle(), 0.0f, 1e-4f);
}

} // namespace
} // namespace game_test
