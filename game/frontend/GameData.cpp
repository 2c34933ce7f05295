/*
 * Converts the save record between its C++ form, the NRBF object graph and JSON. ToGraph and
 * FromGraph are the two directions of the file format and must agree on member names and types;
 * MemberTypes repeats the same layout for records that arrive without type information. A member
 * added to one of them has to be added to the others, and to ToJson if it is to be printed.
 */
#include "game/frontend/GameData.h"

#include <string>
#include <utility>

namespace nrbf = tq::nrbf;

GameData::GameData() : Activity(0), m_PlayerData(PlayerData(0)) {}

nrbf::Graph GameData::ToGraph(std::string_view library) const {
  const std::string lib(library);
  nrbf::Graph graph;
  nrbf::ClassRecord game(std::string(kClassName), lib);
  game.Add("Activity", Activity).Add("UnlockActivity", UnlockActivity);
  // The player record goes into the graph first because the game record stores what graph.Add
  // returns for it. With no player, the member is still written, as a null with its class type
  // given explicitly, as a null value cannot supply one.
  if (m_PlayerData)
    game.Add("m_PlayerData", graph.Add(m_PlayerData->ToRecord(lib)));
  else
    game.Add("m_PlayerData", nrbf::Null{}, nrbf::MemberType::Class(std::string(PlayerData::kClassName), lib));
  game.Add("TaskGenerateFirstTime", TaskGenerateFirstTime);
  graph.SetRoot(graph.Add(std::move(game)));
  return graph;
}

bool GameData::IsGameData(const nrbf::Graph& graph) { return graph.RootClass(kClassName).Ok(); }

// Each top-level member is fetched and checked before the result is built, and any failure returns
// at once, so a caller gets a complete record or an error, never a half-filled one.
tq::Result<GameData> GameData::FromGraph(const nrbf::Graph& graph) {
  tq::Result<const nrbf::ClassRecord*> root = graph.RootClass(kClassName);
  if (!root) return tq::Error{root.ErrorMessage()};
  const nrbf::ClassRecord& game = **root;

  tq::Result<std::int32_t> activity = graph.Get<std::int32_t>(game, "Activity");
  if (!activity) return tq::Error{activity.ErrorMessage()};
  tq::Result<std::int32_t> unlock = graph.Get<std::int32_t>(game, "UnlockActivity");
  if (!unlock) return tq::Error{unlock.ErrorMessage()};
  tq::Result<bool> flag = graph.Get<bool>(game, "TaskGenerateFirstTime");
  if (!flag) return tq::Error{flag.ErrorMessage()};
  tq::Result<const nrbf::Value*> player = graph.GetValue(game, "m_PlayerData");
  if (!player) return tq::Error{player.ErrorMessage()};

  GameData data;
  data.Activity = *activity;
  data.UnlockActivity = *unlock;
  data.TaskGenerateFirstTime = *flag;
  // The constructor has already put in a PlayerData with 0 coins; it is cleared so that a null in
  // the file stays empty instead of turning into a zero balance.
  data.m_PlayerData.reset();
  if (!(*player)->IsNull()) {
    tq::Result<const nrbf::ClassRecord*> record = graph.GetClass(game, "m_PlayerData", PlayerData::kClassName);
    if (!record) return tq::Error{record.ErrorMessage()};
    tq::Result<PlayerData> read = PlayerData::FromRecord(graph, **record);
    if (!read) return tq::Error{read.ErrorMessage()};
    data.m_PlayerData = *read;
  }
  return data;
}

// Types are returned in the order of record.members, one for each. A single unknown name gives
// nullopt for the whole record, because a partial list would no longer line up with the members.
std::optional<std::vector<nrbf::MemberType>> GameData::MemberTypes(const nrbf::ClassRecord& record) {
  auto typeOf = [&](const std::string& member) -> std::optional<nrbf::MemberType> {
    if (record.className == kClassName) {
      if (member == "Activity" || member == "UnlockActivity")
        return nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32);
      if (member == "TaskGenerateFirstTime") return nrbf::MemberType::Primitive(nrbf::PrimitiveType::Boolean);
      // The library comes from the record itself, so a file written under another library name
      // gets a matching type.
      if (member == "m_PlayerData") return nrbf::MemberType::Class(std::string(PlayerData::kClassName), record.library);
    } else if (record.className == PlayerData::kClassName && member == "PlayerCoins") {
      return nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32);
    }
    return std::nullopt;
  };
  std::vector<nrbf::MemberType> types;
  for (const nrbf::Member& member : record.members) {
    std::optional<nrbf::MemberType> type = typeOf(member.name);
    if (!type) return std::nullopt;
    types.push_back(std::move(*type));
  }
  return types;
}

// ordered_json keeps insertion order, so the order of these assignments is the order of the
// output.
nlohmann::ordered_json GameData::ToJson() const {
  nlohmann::ordered_json json;
  json["Activity"] = Activity;
  json["UnlockActivity"] = UnlockActivity;
  if (m_PlayerData)
    json["m_PlayerData"] = {{"PlayerCoins", m_PlayerData->PlayerCoins}};
  else
    json["m_PlayerData"] = nullptr;
  json["TaskGenerateFirstTime"] = TaskGenerateFirstTime;
  return json;
}
