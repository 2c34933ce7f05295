#include "engine/ik/TwoBoneIk.h"

#include "engine/core/Transform.h"
#include "engine/ik/IkMath.h"

#include <algorithm>
#include <cmath>

namespace tq {
namespace {

float Angle(const glm::vec3& a, const glm::vec3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return 0.0f;
  return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f));
}

glm::vec3 SafeNormal(const glm::vec3& v, const glm::vec3& fallback) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : fallback;
}

} // namespace

void TwoBoneIk::Solve(Transform& upper, Transform& lower, Transform& end, const glm::vec3& target,
                      const glm::vec3& pole) {
  const glm::vec3 a = upper.Position(), b = lower.Position(), c = end.Position();
  const float lab = glm::length(b - a), lcb = glm::length(c - b);
  if (lab < 1e-5f || lcb < 1e-5f) return;
  const float lat = std::clamp(glm::length(target - a), 1e-4f, (lab + lcb) * 0.9999f);

  // Open or close the middle joint to the angle the law of cosines asks for, about the axis of
  // its current bend (or, for a straight limb, the axis of the plane towards the pole).
  const glm::vec3 u = a - b, v = c - b;
  glm::vec3 axis = glm::cross(u, v);
  if (glm::length(axis) < 1e-4f * lab * lcb) {
    // Square to the limb, so turning about it changes the joint angle by exactly the turn.
    axis = glm::cross(v, pole - b);
    if (glm::length(axis) < 1e-6f) axis = glm::cross(v, glm::vec3(0, 0, 1));
    if (glm::length(axis) < 1e-6f) axis = glm::cross(v, glm::vec3(1, 0, 0));
  }
  axis = SafeNormal(axis, glm::vec3(1, 0, 0));
  const float currentMiddle = Angle(u, v);
  const float wantedMiddle = std::acos(std::clamp((lab * lab + lcb * lcb - lat * lat) / (2 * lab * lcb), -1.0f, 1.0f));
  lower.SetRotation(glm::normalize(glm::angleAxis(wantedMiddle - currentMiddle, axis) * lower.Rotation()));

  // Swing the whole chain so its end lies on the line to the target.
  const glm::vec3 reached = end.Position();
  const glm::vec3 from = SafeNormal(reached - a, glm::vec3(0, -1, 0));
  const glm::vec3 to = SafeNormal(target - a, from);
  const glm::quat swing = ik::FromTo(from, to);
  upper.SetRotation(glm::normalize(swing * upper.Rotation()));

  // Twist about the root-target line so the middle joint faces the pole.
  const glm::vec3 line = to;
  const glm::vec3 mid = lower.Position() - a;
  const glm::vec3 midPlane = mid - line * glm::dot(mid, line);
  const glm::vec3 polePlane = (pole - a) - line * glm::dot(pole - a, line);
  if (glm::length(midPlane) > 1e-5f && glm::length(polePlane) > 1e-5f) {
    const glm::vec3 m = glm::normalize(midPlane), p = glm::normalize(polePlane);
    const float angle = std::atan2(glm::dot(glm::cross(m, p), line), glm::dot(m, p));
    upper.SetRotation(glm::normalize(glm::angleAxis(angle, line) * upper.Rotation()));
  }
}

} // namespace tq
