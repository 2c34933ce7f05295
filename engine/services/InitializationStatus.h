#pragma once
// What the ad network reports when it has initialised: the state of each ad source.

#include <map>
#include <string>

namespace tq {

struct InitializationStatus {
  enum class State { NotReady, Ready };
  /// Ad source name → its state and a description.
  std::map<std::string, std::pair<State, std::string>> adapters;
};

} // namespace tq
