/*
 * Keeps the coin balance in the player preferences, reading it afresh for each change.
 */
#include "game/core/CoinBalance.h"

#include "engine/io/PlayerPrefs.h"

#include <algorithm>
#include <fmt/format.h>
#include <limits>

std::int32_t CoinBalance::Balance() { return tq::PlayerPrefs::GetInt(kKey, 0); }

std::int32_t CoinBalance::Add(std::int32_t amount) {
  // Summed in 64 bits so that the clamp sees the true result: 2147483600 + 200 gives 2147483800,
  // which is stored as 2147483647.
  const std::int64_t sum = static_cast<std::int64_t>(Balance()) + amount;
  const auto balance = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                                          std::numeric_limits<std::int32_t>::max()));
  tq::PlayerPrefs::SetInt(kKey, balance);
  return balance;
}

std::string CoinBalance::Label(std::int32_t balance) { return fmt::format("{} $", balance); }
