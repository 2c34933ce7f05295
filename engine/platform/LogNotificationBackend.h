#pragma once
// Notifications written to the log only: headless runs, where nobody reads a desktop popup.

#include "engine/platform/NotificationBackend.h"

namespace tq {

class LogNotificationBackend final : public NotificationBackend {
public:
  void Deliver(const std::string& title, const std::string& text) override;
};

} // namespace tq
