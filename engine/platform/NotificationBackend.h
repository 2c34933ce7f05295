#pragma once
// Puts a notification in front of the player: the desktop's notification service, a phone's
// notification tray, or a recorder in tests.

#include <string>

namespace tq {

class NotificationBackend {
public:
  virtual ~NotificationBackend() = default;
  /// Shows one notification; returns at once. Main thread.
  virtual void Deliver(const std::string& title, const std::string& text) = 0;
};

} // namespace tq
