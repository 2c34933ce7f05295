#pragma once
// Actions posted from any thread and run on the main thread at the start of the next frame
// (SystemRank::Services), in the order posted. The ad network's callbacks come through here.

#include "engine/core/FrameSystem.h"

#include <functional>
#include <mutex>
#include <vector>

namespace tq {

class MainThreadExecutor final : public FrameSystem {
public:
  /// Queues `action`. Any thread.
  void Post(std::function<void()> action);
  /// Runs what was queued before this call; actions they post wait for the next frame. An action
  /// that throws is logged and dropped. Main thread.
  void Drain();
  /// Actions waiting.
  std::size_t Pending() const;

  void OnInput(World&) override { Drain(); }

private:
  mutable std::mutex m_mutex;
  std::vector<std::function<void()>> m_queue;
};

} // namespace tq
