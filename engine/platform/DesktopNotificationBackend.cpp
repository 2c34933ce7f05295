/*
 * Passes notifications from the calling thread through a queue to one worker, which makes a
 * blocking D-Bus call for each and logs those that fail. The mutex guards the queue and the busy
 * and stopping flags. The connection and its failure flag need no lock: only the worker touches
 * them until the destructor has joined it.
 */
#include "engine/platform/DesktopNotificationBackend.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <dbus/dbus.h>

namespace tq {

namespace {
constexpr int kReplyTimeoutMs = 2000;
}

// The thread is the last member declared, so the mutex, conditions and queue exist before Loop
// starts using them.
DesktopNotificationBackend::DesktopNotificationBackend(std::string appName)
    : m_appName(std::move(appName)), m_thread([this] { Loop(); }) {}

DesktopNotificationBackend::~DesktopNotificationBackend() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  // The join must come before the connection is closed, as the worker may still be sending on it.
  m_thread.join();
  if (m_connection) {
    auto* connection = static_cast<DBusConnection*>(m_connection);
    // A private connection has to be closed explicitly before its last reference is dropped.
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
}

void DesktopNotificationBackend::Deliver(const std::string& title, const std::string& text) {
  {
    std::lock_guard lock(m_mutex);
    m_queue.emplace_back(title, text);
  }
  m_wake.notify_all();
}

void DesktopNotificationBackend::Flush() {
  std::unique_lock lock(m_mutex);
  // An empty queue is not enough: the last entry has already left it while it is still being sent.
  m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void DesktopNotificationBackend::Loop() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    // An empty queue after the wait means stopping. Testing the queue rather than the flag lets
    // entries queued before shutdown still go out.
    if (m_queue.empty()) break;
    auto [title, text] = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = true;
    // Sending can block until the reply timeout, so the lock is released to keep Deliver from
    // waiting.
    lock.unlock();
    std::string why;
    if (!Send(title, text, why))
      Log::Info("Notification ({}): {}: {}", why, title, text);
    else
      Log::Debug("Notification sent: {}", title);
    lock.lock();
    m_busy = false;
    m_idle.notify_all();
  }
  m_idle.notify_all();
}

bool DesktopNotificationBackend::Send(const std::string& title, const std::string& text, std::string& why) {
  // Connecting is tried once; after a failure, later notifications go straight to the log.
  if (!m_connection && !m_connectFailed) {
    // Only a bus that is already there: looking one up otherwise could start a bus daemon.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
      m_connectFailed = true;
    } else {
      DBusError error;
      dbus_error_init(&error);
      DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
      if (connection) {
        // libdbus ends the process by default when the bus connection drops; this keeps the game
        // running.
        dbus_connection_set_exit_on_disconnect(connection, FALSE);
        m_connection = connection;
      } else {
        m_connectFailed = true;
        Log::Debug("Notification: the session bus cannot be reached: {}", error.message ? error.message : "");
      }
      dbus_error_free(&error);
    }
  }
  if (!m_connection) {
    why = "no session bus";
    return false;
  }
  auto* connection = static_cast<DBusConnection*>(m_connection);
  DBusMessage* message = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                      "org.freedesktop.Notifications", "Notify");
  if (!message) {
    why = "out of memory";
    return false;
  }
  // The append calls take the address of a value, for strings the address of the pointer, so each
  // argument needs a local variable.
  const char* appName = m_appName.c_str();
  const char* icon = "";
  const char* summary = title.c_str();
  const char* body = text.c_str();
  dbus_uint32_t replaces = 0;
  dbus_int32_t timeout = -1;
  DBusMessageIter args, actions, hints;
  dbus_message_iter_init_append(message, &args);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &appName);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
  // The empty arrays must still be appended, in this place, because Notify expects the signature
  // susssasa{sv}i.
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions);
  dbus_message_iter_close_container(&args, &actions);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
  dbus_message_iter_close_container(&args, &hints);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);

  DBusError error;
  dbus_error_init(&error);
  // The reply is null on an error answer as well as on a timeout. The message is released in both
  // cases.
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, message, kReplyTimeoutMs, &error);
  dbus_message_unref(message);
  if (!reply) {
    why = error.message ? error.message : "no answer from the notification service";
    dbus_error_free(&error);
    return false;
  }
  dbus_message_unref(reply);
  return true;
}

} // namespace tq
