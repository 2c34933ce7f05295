#pragma once
// The save record: one GameData is the whole content of the save file.
//
// In the file (MS-NRBF, as .NET's BinaryFormatter writes it) the root is a "GameData" class
// record with the members Activity (Int32), UnlockActivity (Int32), m_PlayerData (a reference
// to a "PlayerData" record, possibly null) and TaskGenerateFirstTime (Boolean), in this order.
// Files of any library name are read; ours are written under nrbf::kDefaultLibrary.

#include "engine/core/Result.h"
#include "engine/io/NrbfGraph.h"
#include "engine/io/NrbfReader.h"
#include "game/frontend/PlayerData.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

class GameData {
public:
  /// Class name of the root record in the save file.
  static constexpr std::string_view kClassName = "GameData";

  /// A new record: Activity 0, UnlockActivity 0, a PlayerData with 0 coins, the flag false.
  GameData();

  std::int32_t Activity = 0;              ///< Mission index.
  std::int32_t UnlockActivity = 0;        ///< Highest unlocked mission.
  std::optional<PlayerData> m_PlayerData; ///< The player record; empty only when a file held null.
  bool TaskGenerateFirstTime = false;     ///< First-time flag.

  /// The record as the object graph of a save file, classes named with `library`.
  tq::nrbf::Graph ToGraph(std::string_view library = tq::nrbf::kDefaultLibrary) const;
  /// True when the graph's root is a "GameData" class record (of any library).
  static bool IsGameData(const tq::nrbf::Graph& graph);
  /// Reads the record from a graph whose root is a GameData; a missing member, a member of
  /// another type or a dangling reference is an error naming the graph's source.
  static tq::Result<GameData> FromGraph(const tq::nrbf::Graph& graph);
  /// Member types of GameData and PlayerData records stored without them (BinaryFormatter's
  /// TypesWhenNeeded); nothing for other classes. For nrbf::ReadOptions::memberTypes.
  static std::optional<std::vector<tq::nrbf::MemberType>> MemberTypes(const tq::nrbf::ClassRecord& record);

  /// The record as JSON, members in file order; m_PlayerData is null when empty. --print-save.
  nlohmann::ordered_json ToJson() const;

  bool operator==(const GameData&) const = default;
};
