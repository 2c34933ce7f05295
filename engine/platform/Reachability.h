#pragma once
// The internet-reachability state as the platform sees it. On Linux: reachable when the kernel has
// a default route (IPv4 or IPv6) on an interface that is up, via the carrier when that interface
// is a mobile-broadband one (wwan*, wwp*, ppp*, rmnet*), else via the local network. A default
// route says a way out exists, not that a server answers; that is what phones report too.
//
// Tests (and TORQWAY_REACHABILITY) set an override. The world holds one as a service.

#include "engine/platform/NetworkReachability.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tq {

class Component;

class Reachability {
public:
  /// The service of the world `component` runs in; nullptr when it has none.
  static Reachability* Of(const Component& component);

  /// The override, else the detected state (looked up at most once a second). Main thread.
  NetworkReachability Current();
  void SetOverride(std::optional<NetworkReachability> state) { m_override = state; }
  /// Reads `procNet`/route and `procNet`/ipv6_route (missing files count as no routes).
  static NetworkReachability Detect(const std::filesystem::path& procNet = "/proc/net");
  /// The state the two route tables (as the kernel prints them) describe.
  static NetworkReachability FromRouteTables(std::string_view ipv4Routes, std::string_view ipv6Routes);
  /// "none", "carrier" or "local" as for TORQWAY_REACHABILITY; nullopt for anything else.
  static std::optional<NetworkReachability> Parse(std::string_view name);

private:
  std::optional<NetworkReachability> m_override;
  std::optional<NetworkReachability> m_detected;
  std::chrono::steady_clock::time_point m_detectedAt;
};

} // namespace tq
