// Notifications over a real session bus: the test starts its own bus daemon and, on it, a small
// stand-in for the desktop's notification service that records what it is asked to show.

#include "engine/platform/DesktopNotificationBackend.h"
#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves the declaration of environ to the program. BusDaemon passes it to posix_spawn so
// that the daemon inherits the test's environment.
extern char** environ;

namespace tq {
namespace {

namespace fs = std::filesystem;

// A private bus daemon listening on a socket in `folder`.
class BusDaemon {
public:
  explicit BusDaemon(const fs::path& folder) : m_address("unix:path=" + (folder / "bus").string()) {
    const auto daemon = test::FindOnPath("dbus-daemon");
    if (!daemon) return;
    const std::string program = daemon->string();
    const std::string address = "--address=" + m_address;
    // posix_spawn takes argv as non-const char pointers ended by a null, hence the casts. They
    // point into program and address, which must live until the call returns. With --nofork the
    // daemon stays our direct child, so m_pid is the process the destructor has to signal and wait
    // for.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--session"),
                               const_cast<char*>("--nofork"), const_cast<char*>(address.c_str()), nullptr};
    if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) m_pid = 0;
    // The spawn returns before the daemon listens, so wait for its socket to appear, for at most
    // 500 x 10 ms = 5 s. A failed spawn has set m_pid to 0, which ends the loop at once.
    for (int i = 0; i < 500 && m_pid && !fs::exists(folder / "bus"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~BusDaemon() {
    if (!m_pid) return;
    ::kill(m_pid, SIGTERM);
    // Waiting reaps the child, so no zombie is left, and it makes sure the daemon has ended before
    // the folder with its socket is removed.
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  bool Running() const { return m_pid != 0; }
  const std::string& Address() const { return m_address; }

private:
  std::string m_address;
  pid_t m_pid = 0;
};

// Owns org.freedesktop.Notifications on the bus and answers Notify, recording its arguments.
class FakeNotificationService {
public:
  explicit FakeNotificationService(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    m_connection = dbus_connection_open_private(address.c_str(), &error);
    if (m_connection && dbus_bus_register(m_connection, &error)) {
      // The request blocks until the bus replies, so the name is settled before the constructor
      // returns and a backend created afterwards can find the service. DO_NOT_QUEUE makes a taken
      // name fail at once instead of putting us in line for it.
      dbus_bus_request_name(m_connection, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
      m_thread = std::thread([this] { Serve(); });
    }
    dbus_error_free(&error);
  }
  ~FakeNotificationService() {
    // The order matters: Serve uses the connection until it sees m_stop, so the thread is joined
    // before the connection is closed. It was never started if connecting or registering failed,
    // hence the joinable check. libdbus wants a private connection closed before its last
    // reference is dropped.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_connection) {
      dbus_connection_close(m_connection);
      dbus_connection_unref(m_connection);
    }
  }
  std::vector<std::string> Received() {
    std::lock_guard lock(m_mutex);
    return m_received;
  }

private:
  void Serve() {
    while (!m_stop) {
      // Waits up to 50 ms for traffic, which also bounds how long the destructor waits for this
      // thread. The call doesn't dispatch, so messages are popped by hand, and each popped one is
      // ours to unref.
      dbus_connection_read_write(m_connection, 50);
      while (DBusMessage* message = dbus_connection_pop_message(m_connection)) {
        if (dbus_message_is_method_call(message, "org.freedesktop.Notifications", "Notify")) Answer(message);
        dbus_message_unref(message);
      }
    }
  }
  // Walks the first five arguments in order: string, uint32, then three strings. The string
  // pointers point into the message and die with Serve's unref, so the text is copied into
  // m_received. That happens before the reply is sent: a caller that has its reply will find its
  // entry in Received().
  void Answer(DBusMessage* message) {
    const char* appName = nullptr;
    dbus_uint32_t replaces = 0;
    const char* icon = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    DBusMessageIter args;
    dbus_message_iter_init(message, &args);
    dbus_message_iter_get_basic(&args, &appName);
    dbus_message_iter_next(&args);
    dbus_message_iter_get_basic(&args, &replaces);
    dbus_message_iter_next(&args);
    dbus_message_iter_get_basic(&args, &icon);
    dbus_message_iter_next(&args);
    dbus_message_iter_get_basic(&args, &summary);
    dbus_message_iter_next(&args);
    dbus_message_iter_get_basic(&args, &body);
    {
      std::lock_guard lock(m_mutex);
      m_received.push_back(std::string(dbus_message_get_signature(message)) + " " + appName + " | " + summary + " | " +
                           body);
    }
    DBusMessage* reply = dbus_message_new_method_return(message);
    dbus_uint32_t id = 7;
    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    dbus_connection_send(m_connection, reply, nullptr);
    dbus_connection_flush(m_connection);
    dbus_message_unref(reply);
  }

  DBusConnection* m_connection = nullptr;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::vector<std::string> m_received;
  std::thread m_thread;
};

// Points the process at the private bus and puts the old address back on destruction. The old
// value is copied because setenv may invalidate the pointer from getenv, and the optional keeps
// "was unset" apart from "was set to an empty string".
class ScopedBusAddress {
public:
  explicit ScopedBusAddress(const std::string& address) {
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) m_old = old;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~ScopedBusAddress() {
    if (m_old)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", m_old->c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

private:
  std::optional<std::string> m_old;
};

// Declaration order is teardown order reversed: the environment is restored first, then the daemon
// stops, and the folder holding its socket goes last.
TEST(DesktopNotificationBusTest, TheNotificationServiceGetsTitleTextAndSender) {
  test::TempFolder folder;
  BusDaemon bus(folder.Path());
  if (!bus.Running()) GTEST_SKIP() << "dbus-daemon is missing (package dbus-daemon)";
  ScopedBusAddress address(bus.Address());
  Log::SetConsoleEnabled(false);
  LogCapture log;
  {
    FakeNotificationService service(bus.Address());
    DesktopNotificationBackend backend("Torqway");
    backend.Deliver("Torqway", "Your workshop misses you");
    backend.Flush();
    // The text before the first space is the signature of the whole call: s, u, s, s, s for the
    // arguments Answer reads, then as, a{sv} and i for the three it leaves alone.
    EXPECT_EQ(service.Received(),
              std::vector<std::string>{"susssasa{sv}i Torqway | Torqway | Your workshop misses you"});
  }
  // The bus is there but nobody serves notifications: the log gets it instead.
  {
    DesktopNotificationBackend backend("Torqway");
    backend.Deliver("Torqway", "Nobody listens");
    backend.Flush();
  }
  Log::SetConsoleEnabled(true);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Torqway: Nobody listens"))
      << (log.Lines().empty() ? "" : log.Lines().back().text);
  EXPECT_FALSE(log.Contains(LogLevel::Info, "Your workshop misses you")) << "the delivered one was not logged";
}

} // namespace
} // namespace tq
