// A four-wheeled car on Bullet's raycast vehicle: it accelerates, brakes, reverses, steers, holds
// on a slope with the handbrake, and its wheel models follow the wheel colliders.

#include "engine/physics/CarController.h"

#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <glm/gtc/quaternion.hpp>

namespace tq::test {
namespace {

class CarControllerTest : public PhysicsFixture {
protected:
  // A 1.2 t car standing on its wheels at `position`, facing +Z turned by `pitchDegrees` about X.
  CarController& BuildCar(const glm::vec3& position, float pitchDegrees = 0.0f) {
    GameObject& car = Object("Car", position);
    car.GetTransform().SetRotation(glm::angleAxis(glm::radians(pitchDegrees), glm::vec3(1, 0, 0)));
    auto& body = car.AddComponent<Rigidbody>();
    body.mass = 1200.0f;
    auto& shell = car.AddComponent<BoxCollider>();
    shell.size = {1.8f, 0.6f, 4.0f};
    shell.center = {0, 0.75f, 0};
    auto& controller = car.AddComponent<CarController>();
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    const glm::vec3 mounts[] = {{-0.8f, 0.6f, 1.3f}, {0.8f, 0.6f, 1.3f}, {-0.8f, 0.6f, -1.3f}, {0.8f, 0.6f, -1.3f}};
    for (int i = 0; i < 4; ++i) {
      GameObject& w = Scene::CreateChild(car, names[i]);
      w.GetTransform().SetLocalPosition(mounts[i]);
      auto& wheel = w.AddComponent<WheelCollider>();
      wheel.radius = 0.34f;
      wheel.suspensionDistance = 0.3f;
      controller.WheelColliders.emplace_back(&wheel);
      GameObject& model = Scene::CreateChild(w, "Model");
      controller.WheelMeshes.emplace_back(&model.GetTransform());
    }
    return controller;
  }

  // Drives with the same input for `seconds`.
  void Drive(CarController& car, float steering, float accel, float footbrake, float handbrake, float seconds) {
    const int steps = static_cast<int>(seconds / 0.02f + 0.5f);
    for (int i = 0; i < steps; ++i) {
      car.Move(steering, accel, footbrake, handbrake);
      Steps(1);
    }
  }
};

TEST_F(CarControllerTest, SettlesOnItsWheels) {
  Ground();
  CarController& car = BuildCar({0, 0.2f, 0});
  Drive(car, 0, 0, 0, 0, 2.0f);
  for (const auto& wheel : car.WheelColliders) EXPECT_TRUE(wheel->IsGrounded());
  const glm::vec3 p = car.GetTransform().Position();
  EXPECT_NEAR(p.x, 0.0f, 0.02f);
  EXPECT_NEAR(p.z, 0.0f, 0.05f);
  EXPECT_GT(p.y, -0.1f); // hanging on its springs, shell clear of the ground
  EXPECT_LT(std::abs(car.CurrentSpeed()), 0.5f);
  WheelHit hit;
  ASSERT_TRUE(car.WheelColliders[0]->GetGroundHit(hit));
  EXPECT_EQ(hit.collider->GetGameObject().Name(), "Ground");
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  EXPECT_GT(hit.force, 1000.0f); // about a quarter of the car's weight
}

TEST_F(CarControllerTest, AcceleratesBrakesToAStopAndThenReverses) {
  Ground();
  CarController& car = BuildCar({0, 0.2f, -15});
  Drive(car, 0, 0, 0, 0, 1.0f);
  Drive(car, 0, 1, 0, 0, 3.0f);
  const float fast = car.CurrentSpeed();
  EXPECT_GT(fast, 25.0f);
  EXPECT_GT(car.GetTransform().Position().z, -5.0f);
  EXPECT_NEAR(car.GetTransform().Position().x, 0.0f, 0.3f); // straight on
  EXPECT_GT(car.WheelColliders[2]->Rpm(), 100.0f);
  EXPECT_GE(car.CurrentGear(), 2);
  EXPECT_GT(car.Revs(), 0.0f);

  Drive(car, 0, 0, -1, 0, 0.5f);
  EXPECT_LT(car.CurrentSpeed(), fast - 8.0f); // braking hard
  Drive(car, 0, 0, -1, 0, 2.0f);
  EXPECT_LT(car.CurrentSpeed(), 0.0f); // stopped, then the foot brake reverses
  const float z = car.GetTransform().Position().z;
  Drive(car, 0, 0, -1, 0, 2.0f);
  EXPECT_LT(car.CurrentSpeed(), -5.0f);
  EXPECT_LT(car.GetTransform().Position().z, z - 1.0f);
}

TEST_F(CarControllerTest, SteeringRightTurnsTheCarRight) {
  Ground();
  CarController& car = BuildCar({0, 0.2f, 0});
  Drive(car, 0, 0, 0, 0, 1.0f);
  Drive(car, 1, 0.6f, 0, 0, 3.0f);
  EXPECT_NEAR(car.CurrentSteerAngle(), car.MaximumSteerAngle, 1e-4f);
  EXPECT_FLOAT_EQ(car.WheelColliders[0]->steerAngle, car.MaximumSteerAngle);
  EXPECT_FLOAT_EQ(car.WheelColliders[2]->steerAngle, 0.0f); // only the front pair steers
  const glm::vec3 forward = car.GetTransform().Forward();
  EXPECT_GT(forward.x, 0.3f); // heading swung towards +X
  EXPECT_GT(car.GetTransform().Position().x, 1.0f);
  EXPECT_GT(car.GetTransform().Up().y, 0.95f); // still on its wheels
}

TEST_F(CarControllerTest, TheHandbrakeHoldsItOnASlope) {
  const float slope = -8.0f; // nose up: the car would roll back down towards -Z
  GameObject& ramp = StaticBox("Ramp", {0, -0.5f, 0}, {20, 1, 40});
  ramp.GetTransform().SetRotation(glm::angleAxis(glm::radians(slope), glm::vec3(1, 0, 0)));
  CarController& held = BuildCar({-4, 0.3f, 0}, slope);
  CarController& free = BuildCar({4, 0.3f, 0}, slope);
  free.GetGameObject().SetName("Free");
  auto both = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      held.Move(0, 0, 0, 1);
      free.Move(0, 0, 0, 0);
      Steps(1);
    }
  };
  both(50); // settle onto the slope
  const glm::vec3 settled = held.GetTransform().Position();
  const float freeStart = free.GetTransform().Position().z;
  both(200);
  EXPECT_LT(glm::length(held.GetTransform().Position() - settled), 0.05f);
  EXPECT_LT(std::abs(held.CurrentSpeed()), 0.2f);
  EXPECT_LT(free.GetTransform().Position().z, freeStart - 1.0f); // without the handbrake it rolls away
}

TEST_F(CarControllerTest, TheTopSpeedIsACap) {
  Ground();
  CarController& car = BuildCar({0, 0.2f, -18});
  car.Topspeed = 20.0f;
  Drive(car, 0, 0, 0, 0, 0.5f);
  Drive(car, 0, 1, 0, 0, 4.0f);
  EXPECT_LE(car.CurrentSpeed(), 20.5f);
  EXPECT_GT(car.CurrentSpeed(), 17.0f);
}

TEST_F(CarControllerTest, WheelModelsFollowSuspensionSteerAndSpin) {
  Ground();
  CarController& car = BuildCar({0, 0.2f, 0});
  Drive(car, 0, 0, 0, 0, 1.0f);
  Step(1);
  Transform& model = *car.WheelMeshes[0];
  const Transform& mount = car.WheelColliders[0]->GetTransform();
  EXPECT_LT(model.Position().y, mount.Position().y);         // hangs below its mount
  EXPECT_GT(model.Position().y, mount.Position().y - 0.31f); // within the travel
  EXPECT_NEAR(model.Position().x, mount.Position().x, 0.01f);
  Drive(car, -1, 0.5f, 0, 0, 0.5f);
  Step(1);
  const glm::vec3 axle = model.Rotation() * glm::vec3(1, 0, 0);
  const glm::vec3 carRight = car.GetTransform().Right();
  // Steered left: the axle is turned about the car's up axis.
  EXPECT_LT(glm::dot(axle, carRight), std::cos(glm::radians(car.MaximumSteerAngle * 0.8f)));
  const glm::quat before = car.WheelMeshes[2]->LocalRotation();
  Drive(car, 0, 0.5f, 0, 0, 0.1f);
  Step(1);
  EXPECT_NE(car.WheelMeshes[2]->LocalRotation(), before); // spinning
}

TEST_F(CarControllerTest, MoveIgnoresBadNumbersAndClampsItsInputs) {
  Ground();
  CarController& car = BuildCar({0, 0.2f, 0});
  car.Move(5.0f, 3.0f, -7.0f, std::nanf(""));
  EXPECT_FLOAT_EQ(car.CurrentSteerAngle(), car.MaximumSteerAngle);
  EXPECT_FLOAT_EQ(car.AccelInput(), 1.0f);
  EXPECT_FLOAT_EQ(car.BrakeInput(), 1.0f);
  car.Move(std::nanf(""), std::nanf(""), 0.5f, 0);
  EXPECT_FLOAT_EQ(car.CurrentSteerAngle(), 0.0f);
  EXPECT_FLOAT_EQ(car.AccelInput(), 0.0f);
  EXPECT_FLOAT_EQ(car.BrakeInput(), 0.0f); // only the negative part brakes
}

} // namespace
} // namespace tq::test
