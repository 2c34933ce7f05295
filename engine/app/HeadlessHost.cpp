/*
 * Steps a windowless run by one fixed delta, sleeping between frames only when real-time pacing
 * was asked for, and answers screenshot requests with an error.
 */
#include "engine/app/HeadlessHost.h"

#include <fmt/format.h>
#include <thread>

namespace tq {

float HeadlessHost::NextFrameDelta(int targetFrameRate) {
  if (m_realTime) {
    const double seconds = targetFrameRate > 0 ? 1.0 / targetFrameRate : m_dt;
    // The deadline moves on from the last deadline, not from now, so late wake-ups don't add up;
    // at 50 frames a second it moves 20 ms.
    m_next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    const auto now = std::chrono::steady_clock::now();
    if (m_next > now)
      std::this_thread::sleep_until(m_next);
    else
      m_next = now; // fell behind: don't try to catch up in a burst
  }
  return m_dt;
}

Result<void> HeadlessHost::SaveScreenshot(const std::filesystem::path& file) {
  return Error{fmt::format("cannot write {}: a headless run draws nothing (run without --headless, under a display "
                           "such as xvfb-run, to take screenshots)",
                           file.string())};
}

} // namespace tq
