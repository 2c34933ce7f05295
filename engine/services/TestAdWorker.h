#pragma once
// The test-ad network's own thread: runs jobs after a delay, one at a time, in due order. Load
// results and ad events are fired from here, as a real SDK fires them off the main thread.
//
// Delays count on the clock the network hands over each frame (the world's unscaled time: real
// time in a window, the fixed frame delta headless), so headless runs see the same ad timing
// every time. A job without delay runs at once.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tq {

class TestAdWorker {
public:
  TestAdWorker();
  /// Drops the jobs not yet due and joins the thread.
  ~TestAdWorker();
  TestAdWorker(const TestAdWorker&) = delete;
  TestAdWorker& operator=(const TestAdWorker&) = delete;

  /// Runs `job` on the worker once the clock is `delaySeconds` past its current reading (0 = as
  /// soon as the worker is free). Any thread.
  void Schedule(double delaySeconds, std::function<void()> job);
  /// Moves the clock to `seconds` (never backwards) and wakes the worker for what fell due.
  void AdvanceClock(double seconds);
  /// Waits, at most `timeout`, until every job that is due has run. Main thread.
  bool WaitForDueJobs(std::chrono::milliseconds timeout);
  /// Jobs waiting or running.
  std::size_t Pending() const;
  std::thread::id ThreadId() const { return m_thread.get_id(); }

private:
  struct Job {
    double due = 0.0;
    std::uint64_t order = 0;
    std::function<void()> run;
  };
  void Loop();

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_ran;
  std::vector<Job> m_jobs;
  std::uint64_t m_nextOrder = 0;
  double m_now = 0.0;
  bool m_running = false;
  bool m_stopping = false;
  std::thread m_thread;
};

} // namespace tq
