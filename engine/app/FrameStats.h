#pragma once
// Real frame times of a run, for --stats.

#include <chrono>
#include <string>
#include <vector>

namespace tq {

class FrameStats {
public:
  /// Call once per frame, after the frame is shown.
  void Mark();
  /// "frames N, median X ms, p99 Y ms, Z fps".
  std::string Summary() const;
  double Percentile(double p) const; // milliseconds

private:
  std::vector<double> m_ms;
  std::chrono::steady_clock::time_point m_last{};
  std::chrono::steady_clock::time_point m_first{};
  bool m_started = false;
};

} // namespace tq
