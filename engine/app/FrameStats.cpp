#include "engine/app/FrameStats.h"

#include <fmt/format.h>

#include <algorithm>

namespace tq {

void FrameStats::Mark() {
  const auto now = std::chrono::steady_clock::now();
  if (m_started) m_ms.push_back(std::chrono::duration<double, std::milli>(now - m_last).count());
  else {
    m_started = true;
    m_first = now;
    m_ms.reserve(4096);
  }
  m_last = now;
}

double FrameStats::Percentile(double p) const {
  if (m_ms.empty()) return 0.0;
  std::vector<double> sorted = m_ms;
  std::sort(sorted.begin(), sorted.end());
  const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(sorted.size())));
  return sorted[index];
}

std::string FrameStats::Summary() const {
  const double seconds = std::chrono::duration<double>(m_last - m_first).count();
  const double fps = seconds > 0 ? static_cast<double>(m_ms.size()) / seconds : 0.0;
  return fmt::format("frames {}, median {:.2f} ms, p99 {:.2f} ms, {:.1f} fps", m_ms.size() + (m_started ? 1 : 0),
                     Percentile(50), Percentile(99), fps);
}

} // namespace tq
