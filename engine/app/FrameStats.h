#pragma once
// Frame times of a run, for --stats: the time from one shown frame to the next, and the part of it
// spent working (the rest is the wait for the target frame rate), so a capped run still tells how
// much room is left. It also tells how long the start took: from the process starting to the first
// frame shown.

#include <chrono>
#include <string>
#include <vector>

namespace tq {

class FrameStats {
public:
  using Clock = std::chrono::steady_clock;

  /// Times the first frame from `start`; by default from when the program started.
  explicit FrameStats(Clock::time_point start = ProcessStart());
  /// When the program's own code began to run (its static initialisation).
  static Clock::time_point ProcessStart();

  /// Call once per frame, when the frame is shown (`shown`); `workStart` is when the frame's work
  /// began (after the wait for the target frame rate).
  void Mark(Clock::time_point workStart, Clock::time_point shown = Clock::now());
  /// "frames N, median X ms, p99 Y ms, Z fps; work median A ms, p99 B ms; first frame after C ms".
  std::string Summary() const;
  double Percentile(double p) const;     // frame time, milliseconds
  double WorkPercentile(double p) const; // working time, milliseconds
  double FirstFrameMs() const;           // start to the first frame shown, milliseconds (0 = none yet)

private:
  Clock::time_point m_start;
  std::vector<double> m_ms;
  std::vector<double> m_workMs;
  Clock::time_point m_last{};
  Clock::time_point m_first{};
  bool m_started = false;
};

} // namespace tq
