#pragma once
// Where a camera is and what its lens does: what a virtual camera computes and a brain blends.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tq {

struct CameraState {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f; ///< vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  /// `a` at weight 0, `b` at weight 1: positions and lenses straight, rotations along the
  /// shorter arc.
  static CameraState Lerp(const CameraState& a, const CameraState& b, float weight) {
    CameraState s;
    s.position = a.position + (b.position - a.position) * weight;
    s.rotation = glm::slerp(a.rotation, b.rotation, weight);
    s.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * weight;
    s.nearClipPlane = a.nearClipPlane + (b.nearClipPlane - a.nearClipPlane) * weight;
    s.farClipPlane = a.farClipPlane + (b.farClipPlane - a.farClipPlane) * weight;
    return s;
  }
};

} // namespace tq
