#pragma once
// A camera placement the brain may show: a priority, a lens, and a rule for where to stand and
// where to aim. Only cameras whose object is active and that are enabled take part; the brain
// shows the one of highest priority (ties: the most recently activated) and blends on changes.
//
// Placement: with a `Follow` target the camera stands at `FollowOffset` from it, measured in the
// target's own axes (`OffsetInTargetAxes`, the default) or in world axes, and gets there with
// `PositionDamping` seconds of lag (0 = rigidly). Without one it stays where its object is.
// Aim: with a `LookAt` target it turns towards it, leaving it alone while the target is inside
// the central dead zone (`DeadZoneWidth` x `DeadZoneHeight`, fractions of the view) and turning
// just enough to bring it back to the zone's edge otherwise, with `AimDamping` seconds of lag.
// Without one it keeps its object's rotation (or the follow target's, in target axes).
//
// The camera writes its placement into its own transform every frame it is updated. A camera
// that becomes live again starts where its rule puts it, without lag.

#include "engine/camera/CameraState.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <cstdint>

namespace tq {

class CameraSystem;

class VirtualCamera : public Behaviour {
public:
  int Priority = 10;                         ///< higher wins
  Ref<Transform> Follow;                     ///< what the camera stands relative to; may be none
  Ref<Transform> LookAt;                     ///< what the camera aims at; may be none
  float FieldOfView = 60.0f;                 ///< vertical, degrees
  float NearClipPlane = 0.3f;                ///< metres
  float FarClipPlane = 1000.0f;              ///< metres
  glm::vec3 FollowOffset{0.0f, 2.0f, -5.0f}; ///< metres from the follow target
  bool OffsetInTargetAxes = true;            ///< true: the target's own axes; false: world axes
  float PositionDamping = 0.0f;              ///< seconds of lag behind the follow placement
  float DeadZoneWidth = 0.0f;                ///< fraction of the view width the target may roam freely
  float DeadZoneHeight = 0.0f;               ///< fraction of the view height
  float AimDamping = 0.0f;                   ///< seconds of lag when turning to the target

  /// The placement of the last update (position, rotation, lens).
  const CameraState& State() const { return m_state; }
  /// Computes the placement for this frame; `deltaTime` < 0 means "no history, no lag". Brain.
  void UpdateCameraState(float deltaTime);
  /// Forgets the previous placement, so the next update snaps without lag.
  void InvalidatePreviousState() { m_hasPrevious = false; }
  /// Order in which cameras became active (higher = later); set by the camera system.
  std::uint64_t ActivationStamp() const { return m_activationStamp; }
  void SetActivationStamp(std::uint64_t stamp) { m_activationStamp = stamp; }

  void OnEnable() override;
  void OnDisable() override;

protected:
  /// Where the camera stands this frame before damping; the orbit camera overrides it.
  virtual glm::vec3 DesiredPosition(float deltaTime);
  /// The rotation without a look-at target.
  virtual glm::quat DefaultRotation() const;
  /// What the camera aims at: `LookAt`, or none.
  virtual const Transform* AimTarget() const { return LookAt.Get(); }
  /// Distance-independent damping: the fraction of the remaining way covered in `deltaTime`.
  static float DampFraction(float damping, float deltaTime);

private:
  glm::quat AimAt(const glm::vec3& position, const glm::vec3& target, const glm::quat& previous) const;

  CameraState m_state;
  bool m_hasPrevious = false;
  std::uint64_t m_activationStamp = 0;
};

} // namespace tq
