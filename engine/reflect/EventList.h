#pragma once
// A list of calls configured in a scene file (target, operation, optional constant argument),
// fired in order, plus listeners added at run time and kept apart from the configured entries.

#include "engine/core/Ref.h"
#include "engine/reflect/Arg.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tq {

struct Operation;

class EventList {
public:
  struct Entry {
    Ref<Object> target;
    const Operation* operation = nullptr;
    Arg argument;
    /// Takes the value passed to Invoke(arg) instead of a constant (value-change lists).
    bool dynamicArgument = false;
  };
  using ListenerId = std::uint64_t;

  /// Adds a configured entry (the scene loader does this).
  void AddEntry(Entry entry) { m_entries.push_back(std::move(entry)); }
  const std::vector<Entry>& Entries() const { return m_entries; }
  void ClearEntries() { m_entries.clear(); }

  /// Adds a run-time listener; returns an id for RemoveListener.
  ListenerId AddListener(std::function<void()> listener);
  /// Adds a run-time listener that receives the invoke argument.
  ListenerId AddListener(std::function<void(const Arg&)> listener);
  void RemoveListener(ListenerId id);
  /// Removes every run-time listener; configured entries stay.
  void RemoveAllListeners();
  size_t ListenerCount() const;

  /// Calls the configured entries in order (skipping destroyed targets), then the run-time
  /// listeners present when the call began.
  void Invoke() const { Invoke(Arg{}); }
  void Invoke(const Arg& value) const;
  bool Empty() const { return m_entries.empty() && ListenerCount() == 0; }

private:
  struct Listener {
    ListenerId id = 0;
    std::function<void(const Arg&)> call;
  };
  std::vector<Entry> m_entries;
  mutable std::vector<Listener> m_listeners; // removed ones are blanked while an Invoke walks the list
  mutable int m_invoking = 0;
  ListenerId m_nextId = 1;
};

} // namespace tq
