#include "engine/camera/VirtualCamera.h"

#include "engine/camera/CameraSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace tq {
namespace {

constexpr float kAspect = 16.0f / 9.0f; // the dead zone is measured on a 16:9 view

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0}) {
  const glm::vec3 f = glm::normalize(forward);
  glm::vec3 u = std::fabs(glm::dot(f, up)) > 0.999f ? glm::vec3(0, 0, 1) : up;
  const glm::vec3 r = glm::normalize(glm::cross(u, f));
  u = glm::cross(f, r);
  return glm::quat_cast(glm::mat3(r, u, f)); // +X right, +Y up, +Z forward
}

} // namespace

void VirtualCamera::OnEnable() {
  m_hasPrevious = false;
  if (CameraSystem* system = CameraSystem::Of(*this)) system->Register(*this);
}

void VirtualCamera::OnDisable() {
  if (CameraSystem* system = CameraSystem::Of(*this)) system->Unregister(*this);
}

float VirtualCamera::DampFraction(float damping, float deltaTime) {
  if (damping <= 0.0f || deltaTime < 0.0f) return 1.0f;
  // About 99 % of the way is covered in `damping` seconds, whatever the frame rate.
  return 1.0f - std::exp(-4.6f * deltaTime / damping);
}

glm::vec3 VirtualCamera::DesiredPosition(float) {
  const Transform* follow = Follow.Get();
  if (!follow) return GetTransform().Position();
  // In metres whatever the target's scale: its rotation turns the offset, nothing else.
  if (OffsetInTargetAxes) return follow->Position() + follow->Rotation() * FollowOffset;
  return follow->Position() + FollowOffset;
}

glm::quat VirtualCamera::DefaultRotation() const {
  const Transform* follow = Follow.Get();
  if (follow && OffsetInTargetAxes) return follow->Rotation();
  return GetTransform().Rotation();
}

glm::quat VirtualCamera::AimAt(const glm::vec3& position, const glm::vec3& target, const glm::quat& previous) const {
  const glm::vec3 toTarget = target - position;
  if (glm::length(toTarget) < 1e-4f) return previous;
  const glm::quat full = LookRotation(toTarget);
  if (DeadZoneWidth <= 0.0f && DeadZoneHeight <= 0.0f) return full;

  // Where the target sits in the previous view, in view fractions (-1..1 across).
  const glm::vec3 local = glm::inverse(previous) * toTarget;
  if (local.z <= 1e-4f) return full; // behind: no dead zone to speak of
  const float tanHalfV = std::tan(glm::radians(FieldOfView) * 0.5f);
  const float tanHalfH = tanHalfV * kAspect;
  const float sx = local.x / local.z / tanHalfH;
  const float sy = local.y / local.z / tanHalfV;
  const float halfW = std::clamp(DeadZoneWidth, 0.0f, 1.0f);
  const float halfH = std::clamp(DeadZoneHeight, 0.0f, 1.0f);
  const float cx = std::clamp(sx, -halfW, halfW);
  const float cy = std::clamp(sy, -halfH, halfH);
  if (cx == sx && cy == sy) return previous;
  // Turn (heading first, then pitch) just far enough that the target lands on the zone's edge,
  // then level the horizon again.
  const float yaw = std::atan2(local.x, local.z) - std::atan(cx * tanHalfH);
  glm::quat turned = previous * glm::angleAxis(yaw, glm::vec3(0, 1, 0));
  const glm::vec3 turnedLocal = glm::inverse(turned) * toTarget;
  const float pitch = std::atan2(turnedLocal.y, turnedLocal.z) - std::atan(cy * tanHalfV);
  turned = turned * glm::angleAxis(-pitch, glm::vec3(1, 0, 0));
  return LookRotation(turned * glm::vec3(0, 0, 1));
}

void VirtualCamera::UpdateCameraState(float deltaTime) {
  const bool snap = !m_hasPrevious || deltaTime < 0.0f;
  const float dt = snap ? -1.0f : deltaTime;
  const glm::vec3 desired = DesiredPosition(dt);
  glm::vec3 position = desired;
  if (!snap) position = m_state.position + (desired - m_state.position) * DampFraction(PositionDamping, dt);

  glm::quat rotation = DefaultRotation();
  if (const Transform* target = AimTarget()) {
    const glm::quat previous = snap ? LookRotation(target->Position() - position) : m_state.rotation;
    const glm::quat aimed = AimAt(position, target->Position(), previous);
    rotation = snap ? aimed : glm::slerp(m_state.rotation, aimed, DampFraction(AimDamping, dt));
  }

  m_state.position = position;
  m_state.rotation = glm::normalize(rotation);
  m_state.fieldOfView = std::clamp(FieldOfView, 1.0f, 179.0f);
  m_state.nearClipPlane = NearClipPlane;
  m_state.farClipPlane = FarClipPlane;
  m_hasPrevious = true;
  GetTransform().SetPositionAndRotation(m_state.position, m_state.rotation);
}

} // namespace tq
