/*
 * Evaluates one float channel by finding the two keys around a time and interpolating between
 * them; smooth curves need AutoTangents first for keys without given slopes.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>

namespace tq {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, Interpolation mode)
    : m_keys(std::move(keys)), m_mode(mode) {}

void AnimationCurve::AutoTangents(std::span<const uint8_t> given) {
  const size_t n = m_keys.size();
  for (size_t i = 0; i < n; ++i) {
    if (i < given.size() && given[i] != 0) continue;
    float slope = 0.0f;
    if (n > 1) {
      // An end key stands in for its missing neighbour, so its slope is one-sided. Keys (0, 0),
      // (1, 2), (3, 6) give the middle one 6 / 3 = 2.
      const Keyframe& a = m_keys[i == 0 ? 0 : i - 1];
      const Keyframe& b = m_keys[i + 1 == n ? n - 1 : i + 1];
      if (b.time > a.time) slope = (b.value - a.value) / (b.time - a.time);
    }
    m_keys[i].inTangent = slope;
    m_keys[i].outTangent = slope;
  }
}

size_t AnimationCurve::Segment(float time) const {
  if (m_keys.size() < 2 || time <= m_keys.front().time) return 0;
  const auto it =
      std::upper_bound(m_keys.begin(), m_keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const size_t after = static_cast<size_t>(it - m_keys.begin());
  // The clamp keeps key i + 1 valid past the last key: with three keys, any later time gives
  // segment 1.
  return std::min(after - 1, m_keys.size() - 2);
}

float AnimationCurve::Evaluate(float time) const {
  if (m_keys.empty()) return 0.0f;
  if (m_keys.size() == 1 || time <= m_keys.front().time) return m_keys.front().value;
  if (time >= m_keys.back().time) return m_keys.back().value;
  const size_t i = Segment(time);
  const Keyframe& a = m_keys[i];
  const Keyframe& b = m_keys[i + 1];
  const float span = b.time - a.time;
  const float s = span > 0.0f ? (time - a.time) / span : 1.0f;
  switch (m_mode) {
  case Interpolation::Stepped:
    return a.value;
  case Interpolation::Linear:
    return a.value + (b.value - a.value) * s;
  case Interpolation::Smooth:
    break;
  }
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Slopes are per second while s runs from 0 to 1, hence the factor span. Flat slopes from 0 to
  // 10 give 1.5625 at s = 0.25.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

} // namespace tq
