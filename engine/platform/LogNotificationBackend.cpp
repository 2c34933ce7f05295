/*
 * Writes title and text as one info line, directly on the caller's thread.
 */
#include "engine/platform/LogNotificationBackend.h"

#include "engine/core/Log.h"

namespace tq {

void LogNotificationBackend::Deliver(const std::string& title, const std::string& text) {
  Log::Info("Notification: {}: {}", title, text);
}

} // namespace tq
