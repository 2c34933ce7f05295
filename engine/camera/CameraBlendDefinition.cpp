#include "engine/camera/CameraBlendDefinition.h"

#include <algorithm>
#include <cmath>

namespace tq {
namespace {

// Cubics with weight 0 at 0 and 1 at 1; their end slopes give each style its feel.
float CustomCurve(const std::vector<glm::vec2>& keys, float t) {
  if (keys.empty()) return t;
  if (t <= keys.front().x) return std::clamp(keys.front().y, 0.0f, 1.0f);
  for (size_t i = 1; i < keys.size(); ++i) {
    const glm::vec2 a = keys[i - 1];
    const glm::vec2 b = keys[i];
    if (t <= b.x) {
      const float span = b.x - a.x;
      const float f = span > 0.0f ? (t - a.x) / span : 1.0f;
      return std::clamp(a.y + (b.y - a.y) * f, 0.0f, 1.0f);
    }
  }
  return std::clamp(keys.back().y, 0.0f, 1.0f);
}

} // namespace

float CameraBlendDefinition::Evaluate(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (style) {
  case CameraBlendStyle::Cut:
    return 1.0f;
  case CameraBlendStyle::Linear:
    return t;
  case CameraBlendStyle::EaseInOut:
    return t * t * (3.0f - 2.0f * t);
  case CameraBlendStyle::EaseIn:
    return t + t * t - t * t * t; // slope 1 at the start, 0 at the end
  case CameraBlendStyle::EaseOut:
    return 2.0f * t * t - t * t * t; // slope 0 at the start, 1 at the end
  case CameraBlendStyle::HardIn:
    return t * t; // slope 0, then 2
  case CameraBlendStyle::HardOut:
    return 2.0f * t - t * t; // slope 2, then 0
  case CameraBlendStyle::Custom:
    return CustomCurve(customCurve, t);
  }
  return t;
}

float CameraBlendDefinition::Weight(float elapsed) const {
  if (IsCut()) return 1.0f;
  return Evaluate(elapsed / time);
}

} // namespace tq
