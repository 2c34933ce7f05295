#pragma once
// Value-or-message result for fallible work on outside data (files, downloads).

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace tq {

/// An error message naming where the bad data came from.
struct Error {
  std::string message;
};

template <typename T> class Result {
public:
  Result(T value) : m_value(std::move(value)) {}
  Result(Error error) : m_error(std::move(error.message)) {}

  bool Ok() const { return m_value.has_value(); }
  explicit operator bool() const { return Ok(); }
  T& Value() {
    assert(Ok());
    return *m_value;
  }
  const T& Value() const {
    assert(Ok());
    return *m_value;
  }
  T& operator*() { return Value(); }
  T* operator->() { return &Value(); }
  const std::string& ErrorMessage() const { return m_error; }

private:
  std::optional<T> m_value;
  std::string m_error;
};

/// Result of work that produces no value.
template <> class Result<void> {
public:
  Result() = default;
  Result(Error error) : m_error(std::move(error.message)), m_failed(true) {}

  bool Ok() const { return !m_failed; }
  explicit operator bool() const { return Ok(); }
  const std::string& ErrorMessage() const { return m_error; }

private:
  std::string m_error;
  bool m_failed = false;
};

} // namespace tq
