#pragma once
// Game time of the current World: real time scaled by the time scale, frame delta capped at 1/3 s.

#include <cstdint>

namespace tq {

class Time {
public:
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
  static constexpr float kFixedDeltaTime = 0.02f;

  /// Game-time seconds of this frame (the fixed step inside FixedUpdate).
  static float DeltaTime();
  /// Real seconds of this frame, capped, unaffected by the time scale.
  static float UnscaledDeltaTime();
  /// Game time since the world started, in seconds.
  static double TimeSinceStart();
  /// Real time since the world started, in seconds.
  static double UnscaledTime();
  static float FixedDeltaTime() { return kFixedDeltaTime; }
  static float TimeScale();
  /// Global time scale; negative values are clamped to 0.
  static void SetTimeScale(float scale);
  /// Frames begun since the world started (the first frame is 1).
  static std::uint64_t FrameCount();
};

} // namespace tq
