/*
 * Collects actions under a mutex and runs them in posting order, catching what each throws so the
 * rest still run.
 */
#include "engine/services/MainThreadExecutor.h"

#include "engine/core/Log.h"

#include <exception>

namespace tq {

void MainThreadExecutor::Post(std::function<void()> action) {
  std::lock_guard lock(m_mutex);
  m_queue.push_back(std::move(action));
}

void MainThreadExecutor::Drain() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(m_mutex);
    // Swapping the queue out lets actions run unlocked, so one may call Post without deadlock; its
    // action waits for the next Drain.
    due.swap(m_queue);
  }
  for (auto& action : due) {
    try {
      action();
    } catch (const std::exception& e) {
      Log::Error("a main-thread action of the ad layer failed: {}", e.what());
    } catch (...) {
      Log::Error("a main-thread action of the ad layer failed");
    }
  }
}

std::size_t MainThreadExecutor::Pending() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

} // namespace tq
