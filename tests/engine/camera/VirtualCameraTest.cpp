#include "engine/camera/CameraObstacleProbe.h"
#include "engine/camera/OrbitCamera.h"
#include "tests/engine/camera/CameraFixture.h"

#include <glm/gtc/quaternion.hpp>

namespace tq::test {
namespace {

using VirtualCameraTest = CameraFixture;

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(VirtualCameraTest, FollowOffsetIsInTheTargetsOwnAxesOrInWorldAxes) {
  GameObject& car = ActiveScene().CreateObject("Car");
  car.GetTransform().SetPosition({5, 0, 0});
  car.GetTransform().SetEulerAngles({0, 90, 0}); // facing +X
  VirtualCamera& camera = MakeCamera("Chase", {}, 10);
  camera.Follow = Ref<Transform>(&car.GetTransform());
  camera.FollowOffset = {0, 2, -5};
  Step();
  ExpectNear(ViewPosition(), {0, 2, 0}); // behind the car along its own -Z, which is world -X
  camera.OffsetInTargetAxes = false;
  Step();
  ExpectNear(ViewPosition(), {5, 2, -5});
}

TEST_F(VirtualCameraTest, DampingLagsBehindTheTargetAndCatchesUp) {
  GameObject& car = ActiveScene().CreateObject("Car");
  VirtualCamera& camera = MakeCamera("Chase", {}, 10);
  camera.Follow = Ref<Transform>(&car.GetTransform());
  camera.FollowOffset = {0, 0, -5};
  camera.PositionDamping = 1.0f;
  Step();
  ExpectNear(ViewPosition(), {0, 0, -5}); // a camera going live starts in place, without lag
  car.GetTransform().SetPosition({10, 0, 0});
  Step();
  EXPECT_GT(ViewPosition().x, 0.0f);
  EXPECT_LT(ViewPosition().x, 2.0f);
  Step(50); // one damping time: about 99 % of the way
  EXPECT_NEAR(ViewPosition().x, 10.0f, 0.15f);
}

TEST_F(VirtualCameraTest, AimTurnsOnlyWhenTheTargetLeavesTheDeadZone) {
  GameObject& target = ActiveScene().CreateObject("Target");
  target.GetTransform().SetPosition({0, 0, 10});
  VirtualCamera& camera = MakeCamera("Aim", {0, 0, 0}, 10);
  camera.LookAt = Ref<Transform>(&target.GetTransform());
  camera.DeadZoneWidth = 0.2f;
  camera.DeadZoneHeight = 0.2f;
  Step();
  const glm::vec3 ahead = brain->GetTransform().Forward();
  ExpectNear(ahead, {0, 0, 1});

  // A little to the side: still inside the zone, the camera holds still.
  target.GetTransform().SetPosition({0.5f, 0, 10});
  Step();
  ExpectNear(brain->GetTransform().Forward(), ahead);

  // Far to the side: the camera turns until the target sits on the zone's edge.
  target.GetTransform().SetPosition({6, 0, 10});
  Step();
  const glm::vec3 local = glm::inverse(brain->GetTransform().Rotation()) * glm::vec3(6, 0, 10);
  const float tanHalfH = std::tan(glm::radians(60.0f) * 0.5f) * 16.0f / 9.0f;
  EXPECT_NEAR(local.x / local.z / tanHalfH, 0.2f, 2e-3f);

  // Without a dead zone it looks straight at the target.
  camera.DeadZoneWidth = 0.0f;
  camera.DeadZoneHeight = 0.0f;
  Step();
  ExpectNear(brain->GetTransform().Forward(), glm::normalize(glm::vec3(6, 0, 10)));
}

TEST(CameraAxisTest, InputValuesMoveTheAxisWithAccelerationWrapAndClamp) {
  CameraAxis heading;
  heading.MaxSpeed = 90.0f;
  heading.AccelTime = 0.0f;
  heading.DecelTime = 0.0f;
  for (int i = 0; i < 50; ++i) heading.Update(1.0f, 0.02f);
  EXPECT_NEAR(heading.Value, 90.0f, 1e-3f);
  heading.Value = 170.0f;
  for (int i = 0; i < 10; ++i) heading.Update(1.0f, 0.02f); // +18 degrees past 180
  EXPECT_NEAR(heading.Value, -172.0f, 1e-3f);
  heading.InvertInput = true;
  for (int i = 0; i < 10; ++i) heading.Update(1.0f, 0.02f);
  EXPECT_NEAR(heading.Value, 170.0f, 1e-3f);

  CameraAxis height;
  height.MinValue = 0.0f;
  height.MaxValue = 1.0f;
  height.Wrap = false;
  height.Value = 0.9f;
  height.MaxSpeed = 1.0f;
  height.AccelTime = 0.0f;
  height.DecelTime = 0.0f;
  for (int i = 0; i < 50; ++i) height.Update(1.0f, 0.02f);
  EXPECT_FLOAT_EQ(height.Value, 1.0f);
  height.Update(-1.0f, 0.1f); // no speed built up against the end
  EXPECT_NEAR(height.Value, 0.9f, 1e-4f);

  CameraAxis eased;
  eased.MaxSpeed = 100.0f;
  eased.AccelTime = 0.5f;
  eased.DecelTime = 0.25f;
  for (int i = 0; i < 10; ++i) eased.Update(1.0f, 0.025f);
  EXPECT_NEAR(eased.Speed(), 50.0f, 1e-3f); // half way to full speed after half the time
  for (int i = 0; i < 5; ++i) eased.Update(0.0f, 0.025f);
  EXPECT_NEAR(eased.Speed(), 0.0f, 1e-3f); // 50 of 100 units/s gone in half the stop time
}

TEST_F(VirtualCameraTest, OrbitCameraCirclesOnItsThreeOrbitsFromItsInputValues) {
  GameObject& player = ActiveScene().CreateObject("Player");
  player.GetTransform().SetPosition({1, 0, 1});
  auto& orbit = MakeCamera<OrbitCamera>("Orbit", {}, 10);
  orbit.Follow = Ref<Transform>(&player.GetTransform());
  orbit.XAxis.InputAxisName = "";
  orbit.YAxis.InputAxisName = "";
  orbit.XAxis.AccelTime = orbit.XAxis.DecelTime = 0.0f;
  orbit.XAxis.MaxSpeed = 90.0f;
  orbit.YAxis.Value = 0.5f;

  Step();
  ExpectNear(ViewPosition(), glm::vec3(1, 0, 1) + glm::vec3(0, orbit.MiddleRig.Height, -orbit.MiddleRig.Radius));
  ExpectNear(brain->GetTransform().Forward(),
             glm::normalize(glm::vec3(0, -orbit.MiddleRig.Height, orbit.MiddleRig.Radius)));

  orbit.XAxis.InputAxisValue = 1.0f; // a quarter turn in one second
  Step(50);
  orbit.XAxis.InputAxisValue = 0.0f;
  Step();
  EXPECT_NEAR(orbit.XAxis.Value, 90.0f, 1e-2f);
  ExpectNear(ViewPosition(), glm::vec3(1, 0, 1) + glm::vec3(-orbit.MiddleRig.Radius, orbit.MiddleRig.Height, 0), 2e-3f);

  // The height curve passes through each orbit.
  const struct {
    float y;
    CameraOrbit orbit;
  } rows[] = {{0.0f, orbit.BottomRig}, {0.5f, orbit.MiddleRig}, {1.0f, orbit.TopRig}};
  for (const auto& row : rows) {
    EXPECT_NEAR(orbit.OrbitAt(row.y).x, row.orbit.Radius, 1e-4f) << row.y;
    EXPECT_NEAR(orbit.OrbitAt(row.y).y, row.orbit.Height, 1e-4f) << row.y;
  }
  orbit.YAxis.Value = 3.0f; // out of range: clamped to the top
  Step();
  EXPECT_FLOAT_EQ(orbit.YAxis.Value, 1.0f);
}

// A wall across the world at z = wallZ on layer 3, seen by rays that cross it.
class WallProbe final : public CameraObstacleProbe {
public:
  float wallZ = -2.0f;
  mutable int casts = 0;
  bool Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
            float& distance) const override {
    ++casts;
    if (!(layerMask & (1u << 3)) || direction.z == 0.0f) return false;
    const float t = (wallZ - origin.z) / direction.z;
    if (t < 0.0f || t > maxDistance) return false;
    distance = t;
    return true;
  }
};

TEST_F(VirtualCameraTest, AnOrbitCameraComesInFrontOfAWallBetweenItAndItsTarget) {
  WallProbe wall;
  world.Provide<CameraObstacleProbe>(wall);
  GameObject& player = ActiveScene().CreateObject("Player");
  auto& orbit = MakeCamera<OrbitCamera>("Orbit", {}, 10);
  orbit.Follow = Ref<Transform>(&player.GetTransform());
  orbit.XAxis.InputAxisName.clear();
  orbit.YAxis.InputAxisName.clear();
  orbit.MiddleRig = {0.0f, 5.0f}; // straight behind on -Z, 5 m out
  orbit.YAxis.Value = 0.5f;
  Step();
  ExpectNear(ViewPosition(), {0, 0, -5}); // without a mask it sees through walls
  EXPECT_EQ(wall.casts, 0);
  orbit.CollideAgainst = LayerMask{1u << 3};
  orbit.CollisionRadius = 0.25f;
  Step();
  ExpectNear(ViewPosition(), {0, 0, -1.75f});
  wall.wallZ = -7.0f; // the wall behind the camera does not matter
  Step();
  ExpectNear(ViewPosition(), {0, 0, -5});
  orbit.CollideAgainst = LayerMask{1u << 4};
  wall.wallZ = -2.0f;
  Step();
  ExpectNear(ViewPosition(), {0, 0, -5}); // walls on other layers do not count
  world.Withdraw<CameraObstacleProbe>();
}

} // namespace
} // namespace tq::test
