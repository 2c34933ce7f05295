#include "engine/reflect/EventList.h"

#include "engine/reflect/TypeInfo.h"

#include <algorithm>

namespace tq {

EventList::ListenerId EventList::AddListener(std::function<void()> listener) {
  return AddListener(std::function<void(const Arg&)>([l = std::move(listener)](const Arg&) { l(); }));
}

EventList::ListenerId EventList::AddListener(std::function<void(const Arg&)> listener) {
  const ListenerId id = m_nextId++;
  m_listeners.push_back({id, std::move(listener)});
  return id;
}

void EventList::RemoveListener(ListenerId id) {
  for (auto& l : m_listeners)
    if (l.id == id) l.call = nullptr;
  if (m_invoking == 0) std::erase_if(m_listeners, [](const Listener& l) { return !l.call; });
}

void EventList::RemoveAllListeners() {
  if (m_invoking == 0)
    m_listeners.clear();
  else
    for (auto& l : m_listeners) l.call = nullptr;
}

size_t EventList::ListenerCount() const {
  return static_cast<size_t>(
      std::count_if(m_listeners.begin(), m_listeners.end(), [](const Listener& l) { return l.call != nullptr; }));
}

void EventList::Invoke(const Arg& value) const {
  // Index walks with the counts taken at the start: what a call adds waits for the next Invoke.
  const size_t entries = m_entries.size();
  for (size_t i = 0; i < entries && i < m_entries.size(); ++i) {
    const Entry& e = m_entries[i];
    Object* target = e.target.Get();
    if (!target || !e.operation) continue;
    const Operation* op = e.operation;
    op->invoke(*target, e.dynamicArgument ? value : e.argument);
  }
  ++m_invoking;
  const size_t listeners = m_listeners.size();
  for (size_t i = 0; i < listeners; ++i) {
    if (!m_listeners[i].call) continue;
    // Copy: the listener may remove itself, or add others and so move the list, while running.
    const auto call = m_listeners[i].call;
    call(value);
  }
  if (--m_invoking == 0) std::erase_if(m_listeners, [](const Listener& l) { return !l.call; });
}

} // namespace tq
