#pragma once
// Local notifications: shown now, or scheduled for a time and shown when it comes. Due times
// count on the world's unscaled clock (real time in a window, the frame delta headless); a
// FrameSystem at SystemRank::Services delivers what fell due.

#include "engine/core/FrameSystem.h"
#include "engine/platform/NotificationBackend.h"

#include <string>
#include <vector>

namespace tq {

class Component;

class LocalNotifications final : public FrameSystem {
public:
  /// `backend` must outlive this object.
  explicit LocalNotifications(NotificationBackend& backend) : m_backend(&backend) {}

  /// The service of the world `component` runs in; nullptr when it has none.
  static LocalNotifications* Of(const Component& component);

  /// Shows one now. Main thread.
  void Send(const std::string& title, const std::string& text);
  /// Shows one `delaySeconds` from now; returns its id for Cancel.
  int Schedule(const std::string& title, const std::string& text, double delaySeconds);
  void Cancel(int id);
  void CancelAll() { m_scheduled.clear(); }
  /// Notifications still waiting for their time.
  std::size_t Scheduled() const { return m_scheduled.size(); }

  void OnInput(World& world) override;

private:
  struct Pending {
    int id = 0;
    double due = 0.0;
    std::string title;
    std::string text;
  };
  NotificationBackend* m_backend;
  std::vector<Pending> m_scheduled;
  double m_now = 0.0;
  int m_lastId = 0;
};

} // namespace tq
