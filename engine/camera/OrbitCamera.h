#pragma once
// The free-look orbit camera: it circles its follow target on three rings (top, middle, bottom
// orbits of height and radius) joined by a smooth curve, and aims at its look-at target (or at
// the follow target when it has none).
//
// `XAxis` is the heading in degrees around the world's up axis (0 = behind the target on -Z,
// wrapping at ±180); `YAxis` is the height along the curve, 0 = bottom orbit, 0.5 = middle,
// 1 = top, clamped. Each axis moves from its input every frame (see CameraAxis).

#include "engine/camera/CameraAxis.h"
#include "engine/camera/CameraOrbit.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/LayerMask.h"

namespace tq {

class TypeRegistry;

class OrbitCamera final : public VirtualCamera {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  OrbitCamera();

  CameraAxis XAxis; ///< heading, degrees
  CameraAxis YAxis; ///< height along the orbits, 0..1
  CameraOrbit TopRig{4.5f, 1.75f};
  CameraOrbit MiddleRig{2.5f, 4.0f};
  CameraOrbit BottomRig{0.4f, 1.3f};
  /// Layers that may not stand between the camera and its follow target: when one does, the
  /// camera comes in front of it (needs the world's CameraObstacleProbe). None by default.
  LayerMask CollideAgainst;
  /// Metres kept between the camera and what it came in front of.
  float CollisionRadius = 0.25f;

  /// The (radius, height) the curve gives at height `y` (0..1).
  glm::vec2 OrbitAt(float y) const;
  /// Where the camera stands around `target` at the axes' current values.
  glm::vec3 PositionAround(const glm::vec3& target) const;

  /// `desired` pulled in towards `target` in front of the first obstacle on CollideAgainst.
  glm::vec3 InFrontOfObstacles(const glm::vec3& target, const glm::vec3& desired) const;

protected:
  glm::vec3 DesiredPosition(float deltaTime) override;
  const Transform* AimTarget() const override;
};

} // namespace tq
