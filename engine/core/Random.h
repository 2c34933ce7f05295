#pragma once
// The run's random source; seeded from the command line so headless runs repeat.

#include <cstdint>

namespace tq {

class Random {
public:
  /// Restarts the sequence from `seed`.
  static void Seed(std::uint32_t seed);
  /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  /// Uniform float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  /// Uniform float in [0, 1].
  static float Value();
};

} // namespace tq
