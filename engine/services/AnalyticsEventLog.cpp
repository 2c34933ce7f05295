/*
 * Turns event names into JSON lines on the caller's thread and hands them through a mutex-guarded
 * queue to one writer thread, which appends them to a file in batches. LogEvent wakes the writer,
 * and the writer wakes Flush after each batch. File access happens outside the lock, so LogEvent
 * waits only for short queue operations.
 */
#include "engine/services/AnalyticsEventLog.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <ctime>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tq {

// m_writer is declared last, so the mutex, conditions and flags that WriterLoop uses exist before
// the thread starts.
AnalyticsEventLog::AnalyticsEventLog(std::filesystem::path folder, std::size_t maxBytes)
    : m_folder(std::move(folder)), m_maxBytes(maxBytes), m_writer([this] { WriterLoop(); }) {}

AnalyticsEventLog::~AnalyticsEventLog() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_writer.join();
}

AnalyticsEventLog* AnalyticsEventLog::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<AnalyticsEventLog>() : nullptr;
}

std::string AnalyticsEventLog::Line(const std::string& name, std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // Milliseconds within the second, zero-padded below: 7 is written as .007.
  const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
  const std::time_t seconds = system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  nlohmann::json line = {{"name", name}, {"time", fmt::format("{}.{:03}Z", stamp, millis)}};
  // Replace, not throw, on text that is not UTF-8: an event name must never stop the game.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AnalyticsEventLog::LogEvent(const std::string& name) {
  std::string line = Line(name, std::chrono::system_clock::now());
  Log::Debug("Analytics: event \"{}\"", name);
  {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(line));
  }
  m_wake.notify_one();
}

void AnalyticsEventLog::Flush() {
  std::unique_lock lock(m_mutex);
  m_drained.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

void AnalyticsEventLog::WriterLoop() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    // Stopping ends the loop only once the queue is empty, so events queued before destruction
    // still reach Write.
    if (m_queue.empty() && m_stopping) break;
    std::vector<std::string> lines = std::move(m_queue);
    m_queue.clear();
    // The batch has left the queue but is not written yet; without this flag Flush would return
    // too early.
    m_writing = true;
    lock.unlock();
    Write(lines);
    lock.lock();
    m_writing = false;
    m_drained.notify_all();
  }
  m_drained.notify_all();
}

void AnalyticsEventLog::Write(const std::vector<std::string>& lines) {
  const std::filesystem::path file = m_folder / kFileName;
  std::error_code ec;
  std::uintmax_t size = std::filesystem::exists(file, ec) ? std::filesystem::file_size(file, ec) : 0;
  if (ec) size = 0;
  std::ofstream out(file, std::ios::binary | std::ios::app);
  for (const std::string& line : lines) {
    const std::size_t bytes = line.size() + 1;
    // With a limit of 100, size 90 and a 14-byte line plus its newline, 105 exceeds the limit and
    // the file rotates. An empty file takes even an oversized line.
    if (size > 0 && size + bytes > m_maxBytes) {
      out.close();
      std::filesystem::rename(file, m_folder / kRotatedFileName, ec);
      out.open(file, std::ios::binary | std::ios::trunc);
      size = 0;
    }
    out << line << '\n';
    size += bytes;
  }
  out.flush();
  if (!out && !m_warned) {
    m_warned = true; // once: a full disk would otherwise warn for every event
    Log::Warning("{}: analytics events cannot be written", file.string());
  }
}

} // namespace tq
