/*
 * Holds the header lookup and the final step through which a request's result is published.
 */
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <cctype>

namespace tq {

namespace {
bool SameName(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many characters from `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
} // namespace

std::optional<std::string> WebRequest::Header(std::string_view name) const {
  // When a header was received more than once, the first one is returned.
  for (const auto& [key, value] : m_headers)
    if (SameName(key, name)) return value;
  return std::nullopt;
}

// The links to the system are cut before Complete, so a Dispose called in response finds no
// transfer to abandon.
void WebRequest::Finish(long status, std::string error) {
  m_status = status;
  m_error = std::move(error);
  m_transfer = nullptr;
  m_owner.reset();
  Complete();
}

} // namespace tq
