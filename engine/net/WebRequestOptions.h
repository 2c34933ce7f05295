#pragma once
// Limits of one web request; the defaults suit small downloads (a descriptor, an icon, a hit).

#include <cstddef>

namespace tq {

struct WebRequestOptions {
  /// Seconds allowed to reach the server (name lookup and connect).
  float connectTimeoutSeconds = 10.0f;
  /// Seconds allowed for the whole request, body included.
  float totalTimeoutSeconds = 30.0f;
  /// A larger body ends the request with an error (bytes).
  std::size_t maxBodyBytes = 8u * 1024u * 1024u;
  /// Redirects followed (http and https only).
  int maxRedirects = 5;
};

} // namespace tq
