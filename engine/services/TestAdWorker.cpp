/*
 * Runs queued callbacks one at a time on a private thread, against a clock that stands still until
 * AdvanceClock moves it. Schedule stamps a job with a due time and a running number; Loop picks
 * the earliest, and equal times go in scheduling order. One mutex guards queue, clock and flags,
 * while m_wake rouses the worker and m_ran tells waiters that a job has ended.
 */
#include "engine/services/TestAdWorker.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <exception>

namespace tq {

// m_thread is declared last, so the mutex, queue and flags are ready before Loop touches them.
TestAdWorker::TestAdWorker() : m_thread([this] { Loop(); }) {}

TestAdWorker::~TestAdWorker() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_jobs.clear();
  }
  m_wake.notify_all();
  m_ran.notify_all();
  m_thread.join();
}

void TestAdWorker::Schedule(double delaySeconds, std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return;
    m_jobs.push_back({m_now + std::max(0.0, delaySeconds), m_nextOrder++, std::move(job)});
  }
  m_wake.notify_all();
}

void TestAdWorker::AdvanceClock(double seconds) {
  bool due = false;
  {
    std::lock_guard lock(m_mutex);
    if (seconds <= m_now) return;
    m_now = seconds;
    due = std::any_of(m_jobs.begin(), m_jobs.end(), [this](const Job& job) { return job.due <= m_now; });
  }
  // Called every frame: the thread is woken only when a job fell due, not for every tick.
  if (due) m_wake.notify_all();
}

bool TestAdWorker::WaitForDueJobs(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  return m_ran.wait_for(lock, timeout, [this] {
    // A running job has already left m_jobs, so the queue alone would look finished too early.
    if (m_running) return false;
    return std::none_of(m_jobs.begin(), m_jobs.end(), [this](const Job& job) { return job.due <= m_now; });
  });
}

std::size_t TestAdWorker::Pending() const {
  std::lock_guard lock(m_mutex);
  return m_jobs.size() + (m_running ? 1 : 0);
}

void TestAdWorker::Loop() {
  std::unique_lock lock(m_mutex);
  while (!m_stopping) {
    if (m_jobs.empty()) {
      m_wake.wait(lock);
      continue;
    }
    auto next = std::min_element(m_jobs.begin(), m_jobs.end(), [](const Job& a, const Job& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next->due > m_now) {
      m_wake.wait(lock);
      continue;
    }
    std::function<void()> run = std::move(next->run);
    m_jobs.erase(next);
    m_running = true;
    // Unlocked while the job runs, so that the job can call Schedule itself without deadlock.
    lock.unlock();
    try {
      run();
    } catch (const std::exception& e) {
      Log::Error("TestAds: a callback failed on the ad thread: {}", e.what());
    } catch (...) {
      Log::Error("TestAds: a callback failed on the ad thread");
    }
    lock.lock();
    m_running = false;
    m_ran.notify_all();
  }
}

} // namespace tq
