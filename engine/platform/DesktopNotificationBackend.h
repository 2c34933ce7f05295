#pragma once
// Notifications on the desktop: sent to the session bus's notification service
// (org.freedesktop.Notifications) from a thread of its own, so a slow or absent service never
// holds up a frame. Without a session bus, or when the service does not answer, the notification
// is written to the log instead.

#include "engine/platform/NotificationBackend.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace tq {

class DesktopNotificationBackend final : public NotificationBackend {
public:
  /// `appName` is shown as the sender.
  explicit DesktopNotificationBackend(std::string appName);
  /// Sends what is queued (each send waits at most two seconds), then stops.
  ~DesktopNotificationBackend() override;
  DesktopNotificationBackend(const DesktopNotificationBackend&) = delete;
  DesktopNotificationBackend& operator=(const DesktopNotificationBackend&) = delete;

  void Deliver(const std::string& title, const std::string& text) override;
  /// Waits until every queued notification was sent or logged (tests).
  void Flush();

private:
  void Loop();
  /// Sends one over the bus; false (with the reason) when it could not.
  bool Send(const std::string& title, const std::string& text, std::string& why);

  std::string m_appName;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<std::pair<std::string, std::string>> m_queue;
  bool m_busy = false;
  bool m_stopping = false;
  void* m_connection = nullptr; // the private bus connection, opened on first use
  bool m_connectFailed = false;
  std::thread m_thread;
};

} // namespace tq
