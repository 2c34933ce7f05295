#pragma once
// A curve of float keys over time (seconds), as clips store them.
//
// Smooth curves are cubic Hermite segments through the keys with each key's in and out slopes
// (units per second); a key without given slopes gets the Catmull-Rom slope of its neighbours.
// Linear curves run straight between keys, stepped ones hold each key until the next. Before
// the first key the first value holds, after the last the last.

#include <cstdint>
#include <span>
#include <vector>

namespace tq {

enum class Interpolation { Smooth, Linear, Stepped };

struct Keyframe {
  float time = 0.0f; ///< seconds
  float value = 0.0f;
  float inTangent = 0.0f;  ///< slope arriving at the key, units per second
  float outTangent = 0.0f; ///< slope leaving the key
};

class AnimationCurve {
public:
  AnimationCurve() = default;
  /// Keys sorted by strictly rising time (the clip loader checks that).
  AnimationCurve(std::vector<Keyframe> keys, Interpolation mode);

  /// Fills the slopes of keys that had none given (`given[i]` 0) with Catmull-Rom slopes.
  void AutoTangents(std::span<const uint8_t> given);

  /// Value at `time` seconds. Allocates nothing.
  float Evaluate(float time) const;
  /// Index of the segment [key i, key i + 1] holding `time` (0 before the first key).
  size_t Segment(float time) const;

  const std::vector<Keyframe>& Keys() const { return m_keys; }
  Interpolation Mode() const { return m_mode; }

private:
  std::vector<Keyframe> m_keys;
  Interpolation m_mode = Interpolation::Smooth;
};

} // namespace tq
