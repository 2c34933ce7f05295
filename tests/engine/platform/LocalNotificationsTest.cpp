/*
 * Tests notifications that are shown at once or after a delay, and the desktop backend's fallback
 * to the log. The fixture registers LocalNotifications as a world system over a backend that only
 * records, so stepping the world is what makes scheduled entries fire. The last test uses the real
 * backend with the session bus address removed from the environment.
 */
#include "engine/platform/LocalNotifications.h"

#include "engine/platform/DesktopNotificationBackend.h"
#include "tests/support/WorldFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace tq {
namespace {

class Recorder final : public NotificationBackend {
public:
  void Deliver(const std::string& title, const std::string& text) override { shown.push_back(title + ": " + text); }
  std::vector<std::string> shown;
};

class LocalNotificationsTest : public test::WorldFixture {
protected:
  LocalNotificationsTest() : notifications(recorder) { world.AddSystem(notifications, SystemRank::Services); }
  Recorder recorder;
  LocalNotifications notifications;
};

TEST_F(LocalNotificationsTest, ScheduledOnesFireAtTheirTimeInOrderAndCanBeCancelled) {
  Step(); // the clock has started
  notifications.Send("Torqway", "now");
  EXPECT_EQ(recorder.shown, std::vector<std::string>{"Torqway: now"});
  // The later one is scheduled first, so the order seen below must come from the due times and not
  // from the order of the calls. The cancelled one would have fallen due between them, at 1.5 s.
  notifications.Schedule("Torqway", "in two seconds", 2.0);
  notifications.Schedule("Torqway", "in one second", 1.0);
  const int cancelled = notifications.Schedule("Torqway", "never", 1.5);
  notifications.Cancel(cancelled);
  EXPECT_EQ(notifications.Scheduled(), 2u);
  Step(40, 0.02f); // 0.8 s
  EXPECT_EQ(recorder.shown.size(), 1u);
  Step(15, 0.02f); // 1.1 s
  EXPECT_EQ(recorder.shown.back(), "Torqway: in one second");
  Step(50, 0.02f); // 2.1 s
  EXPECT_EQ(recorder.shown,
            (std::vector<std::string>{"Torqway: now", "Torqway: in one second", "Torqway: in two seconds"}));
  EXPECT_EQ(notifications.Scheduled(), 0u);
}

TEST_F(LocalNotificationsTest, TimeCountsOnTheUnscaledClock) {
  world.GetClock().timeScale = 0.001f; // the pause screen's scale does not hold notifications back
  Step();
  notifications.Schedule("Torqway", "still comes", 0.5);
  // 30 steps of 0.02 s make 0.6 s of unscaled time, past the 0.5 s delay. Scaled by 0.001 it would
  // be only 0.0006 s, and nothing would fire.
  Step(30, 0.02f);
  EXPECT_EQ(recorder.shown, std::vector<std::string>{"Torqway: still comes"});
}

TEST(DesktopNotificationBackendTest, WithoutASessionBusTheNotificationIsLogged) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied because the pointer from getenv may not survive the change to the environment. Later
  // on, saved is only tested for null, to tell whether there is anything to restore.
  const std::string keep = saved ? saved : "";
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  Log::SetConsoleEnabled(false);
  LogCapture log;
  {
    DesktopNotificationBackend backend("Torqway");
    backend.Deliver("Torqway", "Your workshop misses you");
    backend.Flush();
  }
  Log::SetConsoleEnabled(true);
  if (saved) ::setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Notification (no session bus): Torqway: Your workshop misses you"));
}

} // namespace
} // namespace tq
