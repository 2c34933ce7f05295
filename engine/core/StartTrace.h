#pragma once
// Timestamps of the stages of a start (window, renderer, scene, first frame), so `--stats` can tell
// where a slow start lost its time. Marks after the first frame are ignored; a mark allocates
// nothing.

#include <chrono>
#include <string>

namespace tq {

class StartTrace {
public:
  using Clock = std::chrono::steady_clock;

  /// Records that `stage` (a string literal) ended now, from any thread; ignored once the first
  /// frame was shown or after kMaxStages marks.
  static void Mark(const char* stage);
  /// Ends the trace (the window host calls it after showing the first frame).
  static void Finish();
  /// "stage A ms, stage B ms, ..." with times from `start`, each the end of its stage.
  static std::string Describe(Clock::time_point start);

  static constexpr int kMaxStages = 24;
};

} // namespace tq
