#pragma once
// The host of runs without a window: a fixed frame delta, nothing drawn.

#include "engine/app/Host.h"

#include <chrono>

namespace tq {

class HeadlessHost final : public Host {
public:
  /// `realTime` paces frames to the target frame rate (a headless game someone watches in a
  /// terminal); without it frames run back to back (tests, --frames runs).
  HeadlessHost(float dt, bool realTime) : m_dt(dt), m_realTime(realTime) {}

  bool PumpEvents() override { return true; }
  float NextFrameDelta(int targetFrameRate) override;
  void Present() override {}
  Result<void> SaveScreenshot(const std::filesystem::path& file) override;
  bool Draws() const override { return false; }

private:
  float m_dt;
  bool m_realTime;
  std::chrono::steady_clock::time_point m_next = std::chrono::steady_clock::now();
};

} // namespace tq
