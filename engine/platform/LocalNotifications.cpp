/*
 * Keeps scheduled notifications in a list and, once per OnInput, moves the due ones out and passes
 * them through Send to the backend. Send delivers at once and bypasses the list.
 */
#include "engine/platform/LocalNotifications.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace tq {

LocalNotifications* LocalNotifications::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<LocalNotifications>() : nullptr;
}

void LocalNotifications::Send(const std::string& title, const std::string& text) {
  Log::Debug("Notification: {}", title);
  m_backend->Deliver(title, text);
}

int LocalNotifications::Schedule(const std::string& title, const std::string& text, double delaySeconds) {
  const int id = ++m_lastId;
  // The delay counts from the clock value stored by the last OnInput. A negative delay becomes 0,
  // so the entry is due at the next OnInput.
  m_scheduled.push_back({id, m_now + std::max(0.0, delaySeconds), title, text});
  Log::Debug("Notification {} scheduled in {} s: {}", id, delaySeconds, title);
  return id;
}

void LocalNotifications::Cancel(int id) {
  std::erase_if(m_scheduled, [id](const Pending& p) { return p.id == id; });
}

void LocalNotifications::OnInput(World& world) {
  m_now = world.GetClock().unscaledTime;
  std::vector<Pending> due;
  for (auto it = m_scheduled.begin(); it != m_scheduled.end();) {
    if (it->due <= m_now) {
      due.push_back(std::move(*it));
      it = m_scheduled.erase(it);
    } else {
      ++it;
    }
  }
  // After a long frame several may be due together; they go out by due time, and equal times keep
  // their scheduling order.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
  for (const Pending& p : due) Send(p.title, p.text);
}

} // namespace tq
