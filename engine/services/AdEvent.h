#pragma once
// One event of an ad object (loaded, failed to load, opening, ...). The ad network fires it on
// its own worker thread, as mobile ad SDKs do, so a handler that touches the game posts its work
// through the MainThreadExecutor. Subscribing, unsubscribing and firing are safe from any thread.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace tq {

template <typename... Args> class AdEvent {
public:
  using Handler = std::function<void(const Args&...)>;

  /// Adds a handler; returns its id for Unsubscribe.
  int Subscribe(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handlers.emplace_back(++m_lastId, std::move(handler));
    return m_lastId;
  }
  void Unsubscribe(int id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_handlers, [id](const auto& h) { return h.first == id; });
  }
  std::size_t SubscriberCount() const {
    std::lock_guard lock(m_mutex);
    return m_handlers.size();
  }
  /// Calls every handler, in subscription order, outside the lock (a handler may subscribe).
  void Fire(const Args&... args) const {
    std::vector<std::pair<int, Handler>> handlers;
    {
      std::lock_guard lock(m_mutex);
      handlers = m_handlers;
    }
    for (const auto& [id, handler] : handlers) handler(args...);
  }

private:
  mutable std::mutex m_mutex;
  std::vector<std::pair<int, Handler>> m_handlers;
  int m_lastId = 0;
};

} // namespace tq
