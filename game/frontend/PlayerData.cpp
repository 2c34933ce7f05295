/*
 * Converts the coin count to and from its save-file record; both directions use the member name
 * "PlayerCoins", so the two strings must stay the same.
 */
#include "game/frontend/PlayerData.h"

#include <utility>

tq::nrbf::ClassRecord PlayerData::ToRecord(std::string library) const {
  tq::nrbf::ClassRecord record(std::string(kClassName), std::move(library));
  record.Add("PlayerCoins", PlayerCoins);
  return record;
}

tq::Result<PlayerData> PlayerData::FromRecord(const tq::nrbf::Graph& graph, const tq::nrbf::ClassRecord& record) {
  tq::Result<std::int32_t> coins = graph.Get<std::int32_t>(record, "PlayerCoins");
  if (!coins) return tq::Error{coins.ErrorMessage()};
  return PlayerData(*coins);
}
