#pragma once
// The reward a rewarded ad grants once it has run.

#include <string>

namespace tq {

struct AdReward {
  std::string type = "coins";
  double amount = 0.0;
};

} // namespace tq
