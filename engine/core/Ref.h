#pragma once
// Non-owning handle to an Object that reads as none once its target is destroyed.

#include "engine/core/Object.h"

#include <memory>
#include <type_traits>

namespace tq {

template <typename T> class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : m_token(target ? target->LivenessToken() : nullptr), m_target(target) {}
  Ref(T& target) : Ref(&target) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  /// The target, or nullptr when it was never set or has been destroyed.
  T* Get() const { return m_token && *m_token ? m_target : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    m_token.reset();
    m_target = nullptr;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
  std::shared_ptr<Object*> m_token;
  T* m_target = nullptr;
};

} // namespace tq
