#pragma once
// An ordered list of parameterless callbacks, each a target component plus one of its operations.
//
// The list behaves as an immutable value: Append and Remove build a new list, and Invoke walks the
// list as it was when the call began. So a callback that removes itself is not called again from
// the next invocation on, one removed by an earlier callback of the same pass is still called in
// that pass, and one appended during a pass is first called in the next. Appending the same entry
// twice gives two entries; Remove takes off the last equal one. Entries whose target has been
// destroyed are skipped (and stay until removed); errors raised by a callback are not caught.
//
//   hub.m_TickUpdate.Append(BroadcastList::Entry::Of<&UIManager::TickUpdate>(*this));

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

class BroadcastList {
public:
  /// One callback: a target and an operation; equal when both are the same.
  class Entry {
  public:
    /// The entry calling `Method` (a parameterless member function) on `target`.
    template <auto Method, typename T> static Entry Of(T& target) {
      static_assert(std::is_base_of_v<tq::Object, T>, "broadcast targets are scene components");
      Entry e;
      e.m_target = tq::Ref<tq::Object>(static_cast<tq::Object*>(&target));
      e.m_identity = &target;
      e.m_operation = &kOperationKey<Method>;
      e.m_call = [](tq::Object& o) { (static_cast<T&>(o).*Method)(); };
      return e;
    }

    friend bool operator==(const Entry& a, const Entry& b) {
      return a.m_identity == b.m_identity && a.m_operation == b.m_operation;
    }
    /// The target while it is alive, else nullptr.
    tq::Object* Target() const { return m_target.Get(); }
    /// Calls the operation when the target is alive; returns whether it was called.
    bool Call() const;

  private:
    template <auto Method> static constexpr char kOperationKey = 0;

    tq::Ref<tq::Object> m_target;
    const tq::Object* m_identity = nullptr; // compared even after the target is gone
    const void* m_operation = nullptr;
    void (*m_call)(tq::Object&) = nullptr;
  };

  /// Adds `entry` at the end.
  void Append(const Entry& entry);
  /// Deletes the last entry equal to `entry`; unchanged when there is none.
  void Remove(const Entry& entry);
  /// Calls every entry present now, first-appended first.
  void Invoke() const;

  bool Empty() const { return Count() == 0; }
  std::size_t Count() const { return m_entries ? m_entries->size() : 0; }
  /// Number of entries equal to `entry`.
  std::size_t CountOf(const Entry& entry) const;

private:
  using Entries = std::vector<Entry>;
  std::shared_ptr<const Entries> m_entries; // shared with running invocations; never changed in place
};
