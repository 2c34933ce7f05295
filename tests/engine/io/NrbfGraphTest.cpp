// The object graph's building and checked lookups.

#include "engine/io/NrbfGraph.h"

#include <gtest/gtest.h>
#include <string>

namespace tq::nrbf {
namespace {

// A small graph shared by the lookup tests: a GameData root with a number, a flag, a reference to
// a class, a null reference and a reference to an array, so that each kind of lookup can succeed
// or fail on it.
class NrbfGraph : public testing::Test {
protected:
  void SetUp() override {
    ClassRecord player("PlayerData");
    player.Add("PlayerCoins", int32_t{250});
    // Objects that others refer to are added first, because Add returns the reference the parent
    // record has to store.
    ObjectRef playerRef = graph.Add(std::move(player));
    ObjectRef list = graph.Add(ArrayRecord::Single(MemberType::Primitive(PrimitiveType::Int32), {int32_t{1}}));
    ClassRecord record("GameData");
    // A null value does not say which class its member was declared with, so Missing passes its
    // member type explicitly.
    record.Add("Activity", int32_t{7})
        .Add("TaskGenerateFirstTime", true)
        .Add("m_PlayerData", playerRef)
        .Add("Missing", Null{}, MemberType::Class("PlayerData"))
        .Add("List", list);
    graph.SetRoot(graph.Add(std::move(record)));
    // The source name becomes the prefix of lookup errors, as in "Gearloft.Data: GameData has no
    // member Coins".
    graph.SetSource("Gearloft.Data");
    // game is a copy of the root record. Its references still work because lookups resolve them
    // through graph.
    game = *graph.RootClass().Value();
  }

  Graph graph;
  ClassRecord game;
};

TEST_F(NrbfGraph, TypedGettersReturnValuesOfTheirKind) {
  EXPECT_EQ(graph.Get<int32_t>(game, "Activity").Value(), 7);
  EXPECT_TRUE(graph.Get<bool>(game, "TaskGenerateFirstTime").Value());
  // The last argument is the class name the referenced record must have; leaving it out accepts a
  // record of another class too.
  Result<const ClassRecord*> player = graph.GetClass(game, "m_PlayerData", "PlayerData");
  ASSERT_TRUE(player.Ok()) << player.ErrorMessage();
  EXPECT_EQ(graph.Get<int32_t>(**player, "PlayerCoins").Value(), 250);
  Result<const ArrayRecord*> list = graph.GetArray(game, "List");
  ASSERT_TRUE(list.Ok()) << list.ErrorMessage();
  EXPECT_EQ((*list)->elements.size(), 1u);
}

TEST_F(NrbfGraph, LookupErrorsNameSourceMemberAndKinds) {
  struct Case {
    const char* name;
    // The text is stored as a copy because the Result that owns it is a temporary.
    std::string message;
    const char* expected;
  };
  // The getters do not convert: even reading an Int32 as int64_t, which would lose nothing, is an
  // error. A wrong kind, a missing member, a null and a reference to the wrong sort of object each
  // get their own wording, so a message alone tells what the data held.
  std::vector<Case> cases = {
      {"other kind", graph.Get<int32_t>(game, "TaskGenerateFirstTime").ErrorMessage(),
       "Gearloft.Data: GameData.TaskGenerateFirstTime is Boolean, expected Int32"},
      {"wider integer", graph.Get<int64_t>(game, "Activity").ErrorMessage(),
       "Gearloft.Data: GameData.Activity is Int32, expected Int64"},
      {"reference as number", graph.Get<int32_t>(game, "m_PlayerData").ErrorMessage(),
       "Gearloft.Data: GameData.m_PlayerData is an object reference, expected Int32"},
      {"missing member", graph.Get<int32_t>(game, "Coins").ErrorMessage(),
       "Gearloft.Data: GameData has no member Coins"},
      {"null reference", graph.GetClass(game, "Missing").ErrorMessage(),
       "Gearloft.Data: GameData.Missing is null, expected an object reference"},
      {"other class", graph.GetClass(game, "m_PlayerData", "GameData").ErrorMessage(),
       "Gearloft.Data: GameData.m_PlayerData refers to a PlayerData, expected a GameData"},
      {"array as class", graph.GetClass(game, "List").ErrorMessage(),
       "Gearloft.Data: GameData.List refers to an array, expected a class record"},
      {"class as array", graph.GetArray(game, "m_PlayerData").ErrorMessage(),
       "Gearloft.Data: GameData.m_PlayerData refers to a class record, expected an array"},
      {"root of another class", graph.RootClass("PlayerData").ErrorMessage(),
       "Gearloft.Data: the root object is a GameData, expected a PlayerData"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.message, c.expected) << c.name;
}

TEST_F(NrbfGraph, DanglingReferencesAndMissingRootAreErrors) {
  ClassRecord broken("Broken");
  // Adding a reference does not check that its target exists; the error comes when the reference
  // is followed.
  broken.Add("Gone", ObjectRef{404});
  EXPECT_EQ(graph.GetClass(broken, "Gone").ErrorMessage(),
            "Gearloft.Data: Broken.Gone refers to object 404, which is missing");
  Graph empty;
  // This graph was given no source, so the message has no prefix.
  EXPECT_EQ(empty.RootClass().ErrorMessage(), "the stream has no root object");
}

TEST(NrbfGraphIds, AddTakesIdsAboveInsertedOnesAndInsertRefusesTakenIds) {
  Graph graph;
  EXPECT_EQ(graph.Add(ClassRecord("A")), ObjectRef{1});
  // Negative ids are accepted and do not influence the ids Add hands out.
  ASSERT_TRUE(graph.Insert(-6, ClassRecord("Struct")));
  ASSERT_TRUE(graph.Insert(41, ClassRecord("B")));
  // Add continues one above the highest id: after 41 comes 42, and the gap from 2 to 40 is left
  // alone.
  EXPECT_EQ(graph.Add(ClassRecord("C")), ObjectRef{42});
  EXPECT_FALSE(graph.Insert(41, ClassRecord("D")));
  // A refused Insert leaves the object already stored under that id untouched.
  EXPECT_EQ(graph.FindClass(ObjectRef{41})->className, "B");
  // With the highest possible id taken there is nothing above it, so Add goes back to look for a
  // gap; 1 is taken, which makes 2 the next.
  ASSERT_TRUE(graph.Insert(INT32_MAX, ClassRecord("Last")));
  EXPECT_EQ(graph.Add(ClassRecord("E")), ObjectRef{2}); // the first free one
}

TEST(NrbfValue, EachCppTypeIsItsOwnKind) {
  struct Case {
    Value value;
    ValueKind kind;
    // Null, strings and object references are values without a primitive type, so this stays empty
    // for them.
    std::optional<PrimitiveType> primitive;
  };
  // The exact C++ type picks the kind. Types that convert into each other easily must stay apart:
  // char16_t from uint16_t, int8_t from uint8_t, and a string literal from bool, to which its
  // pointer would otherwise convert.
  std::vector<Case> cases = {
      {Value(), ValueKind::Null, std::nullopt},
      {true, ValueKind::Boolean, PrimitiveType::Boolean},
      {uint8_t{1}, ValueKind::Byte, PrimitiveType::Byte},
      {int8_t{1}, ValueKind::SByte, PrimitiveType::SByte},
      {char16_t{u'x'}, ValueKind::Char, PrimitiveType::Char},
      {int16_t{1}, ValueKind::Int16, PrimitiveType::Int16},
      {1, ValueKind::Int32, PrimitiveType::Int32},
      {int64_t{1}, ValueKind::Int64, PrimitiveType::Int64},
      {uint16_t{1}, ValueKind::UInt16, PrimitiveType::UInt16},
      {1u, ValueKind::UInt32, PrimitiveType::UInt32},
      {uint64_t{1}, ValueKind::UInt64, PrimitiveType::UInt64},
      {1.0f, ValueKind::Single, PrimitiveType::Single},
      {1.0, ValueKind::Double, PrimitiveType::Double},
      {Decimal{"1"}, ValueKind::Decimal, PrimitiveType::Decimal},
      {TimeSpan{1}, ValueKind::TimeSpan, PrimitiveType::TimeSpan},
      {DateTime{1}, ValueKind::DateTime, PrimitiveType::DateTime},
      {"text", ValueKind::String, std::nullopt},
      {ObjectRef{1}, ValueKind::Object, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.Kind(), c.kind) << KindName(c.kind);
    EXPECT_EQ(c.value.Primitive(), c.primitive) << KindName(c.kind);
  }
}

} // namespace
} // namespace tq::nrbf
