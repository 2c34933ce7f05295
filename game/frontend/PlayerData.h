#pragma once
// The player's part of the save record: the coin count kept in the save file.
//
// The balance the game shows and spends is the "coins" preference key; this count is only what
// DataManager keeps in the file.

#include "engine/core/Result.h"
#include "engine/io/NrbfGraph.h"

#include <cstdint>
#include <string>
#include <string_view>

class PlayerData {
public:
  /// Class name of the record in the save file.
  static constexpr std::string_view kClassName = "PlayerData";

  /// A record holding `Coins` coins.
  explicit PlayerData(std::int32_t Coins) : PlayerCoins(Coins) {}

  std::int32_t PlayerCoins = 0; ///< Coins in the save file; may be negative.

  /// The record as a "PlayerData" class record of `library`, for the save file's graph.
  tq::nrbf::ClassRecord ToRecord(std::string library) const;
  /// Reads a "PlayerData" record of `graph` (any library); the error names the graph's source.
  static tq::Result<PlayerData> FromRecord(const tq::nrbf::Graph& graph, const tq::nrbf::ClassRecord& record);

  bool operator==(const PlayerData&) const = default;
};
