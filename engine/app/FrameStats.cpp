/*
 * Collects two times per shown frame, the gap since the previous one and the working part, and
 * sums them up as percentiles and a frame rate.
 */
#include "engine/app/FrameStats.h"

#include <algorithm>
#include <fmt/format.h>

namespace tq {
namespace {

// Sorts its own copy, so the samples keep their order. With 4 values, p 50 gives index 2, the
// third smallest; p 100 would give 4 and is held to 3.
double PercentileOf(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(values.size())));
  return values[index];
}

// Taken while the program initialises, before main: the nearest this code gets to the process start
// (the dynamic loader's work before it is a millisecond or two).
const FrameStats::Clock::time_point g_processStart = FrameStats::Clock::now();

} // namespace

FrameStats::FrameStats(Clock::time_point start) : m_start(start) {}

FrameStats::Clock::time_point FrameStats::ProcessStart() { return g_processStart; }

void FrameStats::Mark(Clock::time_point workStart, Clock::time_point shown) {
  const auto now = shown;
  m_workMs.push_back(std::chrono::duration<double, std::milli>(now - workStart).count());
  // The first frame has no predecessor, so it adds a work time but no frame time.
  if (m_started)
    m_ms.push_back(std::chrono::duration<double, std::milli>(now - m_last).count());
  else {
    m_started = true;
    m_first = now;
    m_ms.reserve(4096);
    m_workMs.reserve(4096);
  }
  m_last = now;
}

double FrameStats::Percentile(double p) const { return PercentileOf(m_ms, p); }
double FrameStats::WorkPercentile(double p) const { return PercentileOf(m_workMs, p); }

double FrameStats::FirstFrameMs() const {
  return m_started ? std::chrono::duration<double, std::milli>(m_first - m_start).count() : 0.0;
}

std::string FrameStats::Summary() const {
  // Measured from the first frame shown, leaving the start out: 61 frames over one second are 60
  // gaps, so 60 fps. With fewer than two frames the span is zero and the rate is given as 0.
  const double seconds = std::chrono::duration<double>(m_last - m_first).count();
  const double fps = seconds > 0 ? static_cast<double>(m_ms.size()) / seconds : 0.0;
  return fmt::format(
      "frames {}, median {:.2f} ms, p99 {:.2f} ms, {:.1f} fps; work median {:.2f} ms, p99 {:.2f} ms; first "
      "frame after {:.1f} ms",
      m_ms.size() + (m_started ? 1 : 0), Percentile(50), Percentile(99), fps, WorkPercentile(50), WorkPercentile(99),
      FirstFrameMs());
}

} // namespace tq
