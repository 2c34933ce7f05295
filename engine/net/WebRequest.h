#pragma once
// One HTTP GET in flight or finished. Made by WebRequestSystem::Get; routines await it with
// `co_await WaitForOperation{request}`; read its results once IsDone().
//
// A request counts as failed when it never got a response (no connection, a timeout, a body over
// the size limit, disposed, abandoned at quit) or when the server answered with status 400 or
// above; Error() then says why ("404 Not Found" for a status).

#include "engine/core/AsyncOperation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq {

class WebRequestSystem;

class WebRequest final : public AsyncOperation {
public:
  using HeaderField = std::pair<std::string, std::string>;

  explicit WebRequest(std::string url) : m_url(std::move(url)) {}

  const std::string& Url() const { return m_url; }
  /// HTTP status of the final response; 0 while none arrived.
  long Status() const { return m_status; }
  /// Why the request failed; empty when it succeeded (or is still running).
  const std::string& Error() const { return m_error; }
  bool Failed() const { return !m_error.empty(); }
  /// Headers of the final response, in the order received.
  const std::vector<HeaderField>& Headers() const { return m_headers; }
  /// The value of a response header, name compared without case.
  std::optional<std::string> Header(std::string_view name) const;
  /// The body as text (the bytes as received).
  const std::string& Text() const { return m_body; }
  /// The body as bytes.
  std::span<const std::uint8_t> Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(m_body.data()), m_body.size()};
  }
  /// Stops the request if it is still running (it then reads as failed, "the request was
  /// disposed") and frees what it holds. Safe to call twice and after the system is gone.
  void Dispose();
  bool Disposed() const { return m_disposed; }

private:
  friend class WebRequestSystem;
  struct Owner; // the system's side, reached while both live

  void Finish(long status, std::string error);

  std::string m_url;
  long m_status = 0;
  std::string m_error;
  std::string m_reason; // reason phrase of the last status line
  std::vector<HeaderField> m_headers;
  std::string m_body;
  bool m_disposed = false;
  std::weak_ptr<Owner> m_owner;
  void* m_transfer = nullptr; // the system's transfer handle while running
};

} // namespace tq
