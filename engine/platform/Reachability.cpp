/*
 * Works out reachability from the kernel's route tables. Current returns the override if one is
 * set, else a cached result that Detect renews by reading both tables as text. FromRouteTables
 * splits them into words, keeps the default routes that are up and classes each by its interface
 * name.
 */
#include "engine/platform/Reachability.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tq {

namespace {

bool IsCarrier(std::string_view interface) {
  for (std::string_view prefix : {"wwan", "wwp", "ppp", "rmnet"})
    if (interface.starts_with(prefix)) return true;
  return false;
}

std::vector<std::vector<std::string>> Rows(std::string_view table) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in{std::string(table)};
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    if (!row.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

// The flags are hexadecimal text: "0003" gives 3, whose lowest bit is set, so the route is up.
// stoul throws on text that is no number, which counts as down.
bool Up(const std::string& hexFlags) {
  try {
    return (std::stoul(hexFlags, nullptr, 16) & 0x1u) != 0; // RTF_UP
  } catch (...) {
    return false;
  }
}

// A file that cannot be opened yields empty text, hence no rows and no routes.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

Reachability* Reachability::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<Reachability>() : nullptr;
}

NetworkReachability Reachability::FromRouteTables(std::string_view ipv4Routes, std::string_view ipv6Routes) {
  std::optional<NetworkReachability> found;
  auto consider = [&found](const std::string& interface) {
    // Loopback never leaves the machine, so a default route on it does not count.
    if (interface == "lo") return;
    const auto via = IsCarrier(interface) ? NetworkReachability::ReachableViaCarrierDataNetwork
                                          : NetworkReachability::ReachableViaLocalAreaNetwork;
    // A local network wins over the carrier, as phones prefer Wi-Fi.
    if (!found || via == NetworkReachability::ReachableViaLocalAreaNetwork) found = via;
  };
  // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first row is the header.
  for (const auto& row : Rows(ipv4Routes))
    if (row.size() >= 8 && row[1] == "00000000" && row[7] == "00000000" && Up(row[3])) consider(row[0]);
  // destination prefix-length source prefix-length next-hop metric refcount use flags interface
  for (const auto& row : Rows(ipv6Routes))
    if (row.size() >= 10 && row[0] == std::string(32, '0') && row[1] == "00" && Up(row[8])) consider(row[9]);
  return found.value_or(NetworkReachability::NotReachable);
}

NetworkReachability Reachability::Detect(const std::filesystem::path& procNet) {
  return FromRouteTables(ReadFile(procNet / "route"), ReadFile(procNet / "ipv6_route"));
}

std::optional<NetworkReachability> Reachability::Parse(std::string_view name) {
  if (name == "none") return NetworkReachability::NotReachable;
  if (name == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (name == "local") return NetworkReachability::ReachableViaLocalAreaNetwork;
  return std::nullopt;
}

NetworkReachability Reachability::Current() {
  if (m_override) return *m_override;
  const auto now = std::chrono::steady_clock::now();
  // The steady clock keeps changes to the system time from stretching or cutting short the
  // one-second cache.
  if (!m_detected || now - m_detectedAt > std::chrono::seconds(1)) {
    m_detected = Detect();
    m_detectedAt = now;
  }
  return *m_detected;
}

} // namespace tq
