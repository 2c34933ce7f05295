#pragma once
// The coin balance: the "coins" preference key (0 when absent). The HUD's reward and the
// double-reward button add to it.

#include <cstdint>
#include <string>
#include <string_view>

class CoinBalance {
public:
  static constexpr std::string_view kKey = "coins";

  /// The balance.
  static std::int32_t Balance();
  /// Adds `amount` (may be negative) to the balance, writes it back and returns it. The sum
  /// stops at the 32-bit limits instead of wrapping round.
  static std::int32_t Add(std::int32_t amount);
  /// The balance as the HUD shows it: "1300 $".
  static std::string Label(std::int32_t balance);
};
