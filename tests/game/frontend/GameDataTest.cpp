// The save record and its mapping onto the MS-NRBF object graph and JSON.

#include "game/frontend/GameData.h"

#include "engine/io/Nrbf.h"
#include "tests/game/SaveLoadDataFixture.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace nrbf = tq::nrbf;
using savetest::MakeData;

// Builds save records in memory, turns them into graphs, bytes or JSON, and checks both the exact
// shape and the way back. ToGraph and FromGraph are the two directions of the mapping, with the
// NRBF writer and reader placed between them in the round trip. The malformed cases are mostly
// valid graphs with one thing changed. Several tests reach members by position, so they depend on
// the order Activity, UnlockActivity, m_PlayerData, TaskGenerateFirstTime.
TEST(GameDataTest, NewRecordHoldsTheDefaults) {
  GameData data;
  EXPECT_EQ(data.Activity, 0);
  EXPECT_EQ(data.UnlockActivity, 0);
  ASSERT_TRUE(data.m_PlayerData.has_value());
  EXPECT_EQ(data.m_PlayerData->PlayerCoins, 0);
  EXPECT_FALSE(data.TaskGenerateFirstTime);
  EXPECT_EQ(PlayerData(-7).PlayerCoins, -7);
}

TEST(GameDataTest, GraphHasTheSaveFileShape) {
  nrbf::Graph graph = MakeData(3, 2, 40, true).ToGraph();
  const nrbf::ClassRecord* root = graph.RootClass().Value();
  EXPECT_EQ(root->className, "GameData");
  EXPECT_EQ(root->library, nrbf::kDefaultLibrary);
  std::vector<std::string> names;
  for (const nrbf::Member& m : root->members) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Activity", "UnlockActivity", "m_PlayerData", "TaskGenerateFirstTime"}));
  // The width is spelled out because it is part of the format: an Int64 in this place is refused
  // when the graph is read.
  EXPECT_EQ(root->members[0].value, nrbf::Value(int32_t{3}));
  EXPECT_EQ(root->members[1].value, nrbf::Value(int32_t{2}));
  EXPECT_EQ(root->members[3].value, nrbf::Value(true));
  // The player is a record of its own that the member at index 2 refers to; GetClass follows that
  // reference and checks the class name.
  const nrbf::ClassRecord* player = graph.GetClass(*root, "m_PlayerData", "PlayerData").Value();
  ASSERT_EQ(player->members.size(), 1u);
  EXPECT_EQ(player->members[0].name, "PlayerCoins");
  EXPECT_EQ(player->members[0].value, nrbf::Value(int32_t{40}));
  EXPECT_EQ(player->library, nrbf::kDefaultLibrary);
}

// A null value says nothing about its class, so the member's declared type has to carry it. The
// library name differs from the default to show that ToGraph's argument reaches the nested type
// too.
TEST(GameDataTest, NullPlayerDataIsWrittenAsANullOfClassPlayerData) {
  nrbf::Graph graph = MakeData(0, 0, std::nullopt, false).ToGraph("OtherGame");
  const nrbf::Member* member = graph.RootClass().Value()->Find("m_PlayerData");
  ASSERT_NE(member, nullptr);
  EXPECT_TRUE(member->value.IsNull());
  EXPECT_EQ(member->type, nrbf::MemberType::Class("PlayerData", "OtherGame"));
}

// Through the writer and the reader, not only the in-memory graph.
TEST(GameDataTest, RecordsSurviveWritingAndReading) {
  // Covers the defaults, ordinary values, negative numbers with both ends of the int32 range, and
  // a record without a player, which must come back as absent and not as 0 coins.
  const std::vector<GameData> records = {
      GameData(),
      MakeData(7, 3, 250, true),
      MakeData(-1, INT32_MAX, INT32_MIN, true),
      MakeData(9, 9, std::nullopt, false),
  };
  for (const GameData& data : records) {
    auto bytes = nrbf::Writer::Write(data.ToGraph());
    ASSERT_TRUE(bytes.Ok()) << bytes.ErrorMessage();
    auto graph = nrbf::Reader::Read(*bytes, "memory");
    ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
    auto read = GameData::FromGraph(*graph);
    ASSERT_TRUE(read.Ok()) << read.ErrorMessage();
    EXPECT_EQ(*read, data) << savetest::PeerLine(data);
  }
}

// Graphs that are a GameData but not a usable one, and graphs of something else.
TEST(GameDataTest, MalformedGraphsAreErrorsNamingTheSource) {
  // `isGameData` tells a file of another kind from a GameData with something wrong inside;
  // `fragment` is the part of the message that names the cause.
  struct Case {
    const char* name;
    nrbf::Graph graph;
    bool isGameData;
    const char* fragment;
  };
  auto withRoot = [](nrbf::ClassRecord root) {
    nrbf::Graph g;
    g.SetRoot(g.Add(std::move(root)));
    return g;
  };
  // Hands `edit` the graph and its root record by reference, so the change lands in the graph that
  // is returned.
  auto gameWith = [](auto edit) {
    nrbf::Graph g = GameData().ToGraph();
    edit(g, *g.FindClass(g.Root()));
    return g;
  };
  std::vector<Case> cases;
  cases.push_back({"player root", withRoot(PlayerData(3).ToRecord("Lib")), false, "expected a GameData"});
  // The class name has to match as a whole: a namespace in front makes it another class.
  cases.push_back({"namespaced class", withRoot(nrbf::ClassRecord("Game.GameData", "Lib")), false, "Game.GameData"});
  {
    nrbf::Graph g;
    g.SetRoot(g.Add(nrbf::ArrayRecord::Single(nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32), {int32_t{1}})));
    cases.push_back({"array root", std::move(g), false, "array"});
  }
  cases.push_back({"missing member",
                   gameWith([](nrbf::Graph&, nrbf::ClassRecord& r) { r.members.erase(r.members.begin() + 1); }), true,
                   "no member UnlockActivity"});
  cases.push_back({"Int64 activity", gameWith([](nrbf::Graph&, nrbf::ClassRecord& r) {
                     r.members[0].value = int64_t{1};
                     // The declared type goes as well, or the member would still say Int32 beside
                     // an Int64 value.
                     r.members[0].type.reset();
                   }),
                   true, "GameData.Activity is Int64"});
  // The number 1 is not taken for true: the flag must be stored as a Boolean.
  cases.push_back({"flag as Int32", gameWith([](nrbf::Graph&, nrbf::ClassRecord& r) {
                     r.members[3].value = int32_t{1};
                     r.members[3].type.reset();
                   }),
                   true, "TaskGenerateFirstTime"});
  cases.push_back({"player of another class", gameWith([](nrbf::Graph& g, nrbf::ClassRecord& r) {
                     // The member holds only a reference, so the player's record is looked up in
                     // the graph and renamed there.
                     g.FindClass(*r.members[2].value.As<nrbf::ObjectRef>())->className = "EnemyData";
                   }),
                   true, "EnemyData"});
  cases.push_back({"player without coins", gameWith([](nrbf::Graph& g, nrbf::ClassRecord& r) {
                     g.FindClass(*r.members[2].value.As<nrbf::ObjectRef>())->members.clear();
                   }),
                   true, "no member PlayerCoins"});
  // No record in the graph has the id 99, so the reference leads nowhere.
  cases.push_back({"dangling player",
                   gameWith([](nrbf::Graph&, nrbf::ClassRecord& r) { r.members[2].value = nrbf::ObjectRef{99}; }), true,
                   "missing"});

  for (Case& c : cases) {
    // Set once the graph is finished, so that each message can be checked to name the file it came
    // from.
    c.graph.SetSource("/saves/Gearloft.Data");
    // Only the root's class decides this, so a GameData with a missing member or a dangling player
    // still counts as one, though FromGraph refuses it.
    EXPECT_EQ(GameData::IsGameData(c.graph), c.isGameData) << c.name;
    auto read = GameData::FromGraph(c.graph);
    ASSERT_FALSE(read.Ok()) << c.name;
    EXPECT_NE(read.ErrorMessage().find("/saves/Gearloft.Data: "), std::string::npos)
        << c.name << ": " << read.ErrorMessage();
    EXPECT_NE(read.ErrorMessage().find(c.fragment), std::string::npos) << c.name << ": " << read.ErrorMessage();
  }
}

// MemberTypes answers for a GameData or a PlayerData with exactly the expected members and gives
// an empty optional otherwise. The library in the nested type is taken from the record passed in.
TEST(GameDataTest, MemberTypesDescribeOnlyOurTwoRecords) {
  nrbf::Graph graph = GameData().ToGraph("Lib");
  const nrbf::ClassRecord& game = *graph.RootClass().Value();
  auto types = GameData::MemberTypes(game);
  ASSERT_TRUE(types.has_value());
  EXPECT_EQ(*types, (std::vector<nrbf::MemberType>{nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32),
                                                   nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32),
                                                   nrbf::MemberType::Class("PlayerData", "Lib"),
                                                   nrbf::MemberType::Primitive(nrbf::PrimitiveType::Boolean)}));
  EXPECT_EQ(GameData::MemberTypes(PlayerData(1).ToRecord("Lib")),
            (std::vector<nrbf::MemberType>{nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32)}));
  nrbf::ClassRecord other("Sample", "Lib");
  other.Add("B", true);
  EXPECT_FALSE(GameData::MemberTypes(other).has_value());
  // The class name and the first four members are still right here; the fifth alone is enough for
  // no answer.
  nrbf::ClassRecord extra = game;
  extra.Add("Unknown", int32_t{1});
  EXPECT_FALSE(GameData::MemberTypes(extra).has_value());
}

// Compares the dumped text and not parsed JSON, because parsing would hide a change of order. A
// missing player is written as null instead of being left out, so the four keys are present either
// way.
TEST(GameDataTest, JsonKeepsTheFileOrder) {
  EXPECT_EQ(MakeData(4, 2, -30, true).ToJson().dump(),
            R"({"Activity":4,"UnlockActivity":2,"m_PlayerData":{"PlayerCoins":-30},"TaskGenerateFirstTime":true})");
  EXPECT_EQ(MakeData(0, 0, std::nullopt, false).ToJson().dump(),
            R"({"Activity":0,"UnlockActivity":0,"m_PlayerData":null,"TaskGenerateFirstTime":false})");
}

} // namespace
