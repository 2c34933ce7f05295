#pragma once
// The analytics event service: events logged by name, written as JSON lines to "events.log" in
// the data folder by a writer thread, so logging never waits for the disk.
//
// Each line is {"name": <event name>, "time": <UTC time, ISO 8601 with milliseconds>}. When the
// next line would take the file past its size limit, the file becomes "events.1.log" (replacing
// an older one) and a new "events.log" is started.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tq {

class Component;

class AnalyticsEventLog {
public:
  static constexpr const char* kFileName = "events.log";
  static constexpr const char* kRotatedFileName = "events.1.log";

  /// Writes into `folder`; rotates at `maxBytes` (at least one line is always kept per file).
  AnalyticsEventLog(std::filesystem::path folder, std::size_t maxBytes);
  /// Writes what is still queued, then stops the writer.
  ~AnalyticsEventLog();
  AnalyticsEventLog(const AnalyticsEventLog&) = delete;
  AnalyticsEventLog& operator=(const AnalyticsEventLog&) = delete;

  /// The service of the world `component` runs in; nullptr when it has none.
  static AnalyticsEventLog* Of(const Component& component);

  /// Queues one event, stamped now. Returns at once. Any thread.
  void LogEvent(const std::string& name);
  /// Waits until every queued event is written (tests, quit).
  void Flush();
  /// The line written for an event (no newline).
  static std::string Line(const std::string& name, std::chrono::system_clock::time_point time);

private:
  void WriterLoop();
  void Write(const std::vector<std::string>& lines);

  std::filesystem::path m_folder;
  std::size_t m_maxBytes;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_drained;
  std::vector<std::string> m_queue;
  bool m_writing = false;
  bool m_stopping = false;
  bool m_warned = false;
  std::thread m_writer;
};

} // namespace tq
