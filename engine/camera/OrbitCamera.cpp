/*
 * Places a camera on a curve through three rings around its follow target. On each update the base
 * class asks DesiredPosition for a spot: the axes advance from their input, OrbitAt turns the
 * height into a radius and height, PositionAround adds the heading, and InFrontOfObstacles may
 * pull the result in. The base class then applies damping and aims at AimTarget.
 */
#include "engine/camera/OrbitCamera.h"

#include "engine/camera/CameraObstacleProbe.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tq {
namespace {

// Cubic Hermite between p0 and p1 with tangents m0 and m1.
glm::vec2 Hermite(glm::vec2 p0, glm::vec2 m0, glm::vec2 p1, glm::vec2 m1, float t) {
  // The four weights give exactly p0 at t = 0 and p1 at t = 1, so neighbouring pieces meet.
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
}

float ReadInput(const CameraAxis& axis) {
  return axis.InputAxisName.empty() ? axis.InputAxisValue : Input::GetAxis(axis.InputAxisName);
}

} // namespace

OrbitCamera::OrbitCamera() {
  // YAxis is a position along the curve, not an angle, hence the 0 to 1 range without wrapping and
  // the start at the middle ring.
  YAxis.MinValue = 0.0f;
  YAxis.MaxValue = 1.0f;
  YAxis.Value = 0.5f;
  YAxis.Wrap = false;
  YAxis.MaxSpeed = 2.0f;
  YAxis.AccelTime = 0.2f;
  YAxis.DecelTime = 0.1f;
  XAxis.InputAxisName = "Mouse X";
  YAxis.InputAxisName = "Mouse Y";
  // The base class default of (0, 2, -5) would shift the whole orbit off the target.
  FollowOffset = glm::vec3(0.0f);
  OffsetInTargetAxes = false;
}

// A curve through the three orbits: bottom to middle on [0, 0.5], middle to top on [0.5, 1],
// with a shared tangent at the middle so the camera does not kink as it passes it.
glm::vec2 OrbitCamera::OrbitAt(float y) const {
  // A NaN or infinite height falls back to the middle ring.
  y = std::clamp(std::isfinite(y) ? y : 0.5f, 0.0f, 1.0f);
  const glm::vec2 bottom(BottomRig.Radius, BottomRig.Height);
  const glm::vec2 middle(MiddleRig.Radius, MiddleRig.Height);
  const glm::vec2 top(TopRig.Radius, TopRig.Height);
  const glm::vec2 middleTangent = (top - bottom) * 0.5f;
  // With the default rings, y = 0.25 gives t = 0.5 and a point of radius about 2.96 and height
  // about 1.46.
  if (y <= 0.5f) return Hermite(bottom, middle - bottom, middle, middleTangent, y * 2.0f);
  return Hermite(middle, middleTangent, top, top - middle, (y - 0.5f) * 2.0f);
}

glm::vec3 OrbitCamera::PositionAround(const glm::vec3& target) const {
  const glm::vec2 orbit = OrbitAt(YAxis.Value);
  const float heading = glm::radians(XAxis.Value);
  // Heading 0 gives (0, height, -radius); heading 90 gives (-radius, height, 0).
  const glm::vec3 back(-std::sin(heading) * orbit.x, orbit.y, -std::cos(heading) * orbit.x);
  return target + back + FollowOffset;
}

glm::vec3 OrbitCamera::DesiredPosition(float deltaTime) {
  // A snapping update passes -1, so the axes take no input on it.
  if (deltaTime > 0.0f) {
    XAxis.Update(ReadInput(XAxis), deltaTime);
    YAxis.Update(ReadInput(YAxis), deltaTime);
  } else {
    XAxis.Normalise();
    YAxis.Normalise();
  }
  const Transform* follow = Follow.Get();
  if (!follow) return GetTransform().Position();
  return InFrontOfObstacles(follow->Position(), PositionAround(follow->Position()));
}

glm::vec3 OrbitCamera::InFrontOfObstacles(const glm::vec3& target, const glm::vec3& desired) const {
  if (CollideAgainst.bits == 0) return desired;
  const World* world = GetWorld();
  const CameraObstacleProbe* probe = world ? world->TryGet<CameraObstacleProbe>() : nullptr;
  const glm::vec3 way = desired - target;
  const float length = glm::length(way);
  // Written as a negated comparison so that a NaN length also returns here, before the division.
  if (!probe || !(length > 1e-4f)) return desired;
  const glm::vec3 direction = way / length;
  float hit = 0.0f;
  // The ray runs CollisionRadius past the desired spot to catch an obstacle just behind it. At
  // length 4 and radius 0.25, a hit at 4.1 puts the camera at 3.85, and a hit at 0.1 clamps to 0,
  // the target itself.
  if (!probe->Cast(target, direction, length + CollisionRadius, CollideAgainst.bits, hit)) return desired;
  return target + direction * std::clamp(hit - CollisionRadius, 0.0f, length);
}

const Transform* OrbitCamera::AimTarget() const {
  if (const Transform* lookAt = LookAt.Get()) return lookAt;
  return Follow.Get();
}

void OrbitCamera::Reflect(TypeRegistry& registry) {
  registry.Register<OrbitCamera, VirtualCamera>("OrbitCamera")
      .Field("XAxis", &OrbitCamera::XAxis)
      .Field("YAxis", &OrbitCamera::YAxis)
      .Field("TopRig", &OrbitCamera::TopRig)
      .Field("MiddleRig", &OrbitCamera::MiddleRig)
      .Field("BottomRig", &OrbitCamera::BottomRig)
      .Field("CollideAgainst", &OrbitCamera::CollideAgainst)
      .Field("CollisionRadius", &OrbitCamera::CollisionRadius);
}

} // namespace tq
