// Reading streams made by .NET (files written once by the peer under peer/ and kept in
// data/nrbf) and crafted streams, including damaged and hostile ones.

#include "engine/io/Nrbf.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <stdlib.h>
#include <string>
#include <vector>

namespace tq::nrbf {
namespace {

// Checks the stream reader against files saved by .NET and against streams assembled byte by byte.
// DataFile or the Stream builder supplies the bytes, Parse reads them under the fixed source name
// "test.bin", and the tests look into the resulting Graph through its typed lookups or compare the
// error text. Tests on the NrbfSample fixture start from a freshly parsed copy of one large
// sample, so they share no state. The damaged-stream tests rely on fixed byte offsets inside
// GameData.bin, so regenerating that file with another layout means recomputing them.
std::vector<uint8_t> DataFile(const std::string& name) {
  std::ifstream file(std::filesystem::path(TORQWAY_TEST_DATA) / "nrbf" / name, std::ios::binary);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used in a
  // function that returns a value. After a failure the caller gets an empty vector.
  EXPECT_TRUE(file) << name;
  // istreambuf_iterator copies raw bytes; a formatted istream_iterator would skip those that look
  // like whitespace.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Builds a stream byte by byte for crafted cases.
struct Stream {
  std::vector<uint8_t> bytes;

  // Each builder method returns the stream itself, so a whole record can be written as one chained
  // expression in the order of its bytes.
  Stream& U8(uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  // Writes the four bytes lowest first, as the format requires. The cast to unsigned comes before
  // the shift so that negative ids work: -3 becomes FD FF FF FF.
  Stream& I32(int32_t value) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    return *this;
  }
  // Writes a string as its byte length followed by the bytes. The length goes out seven bits at a
  // time, lowest first, with the high bit set on every byte but the last: 300 becomes AC 02, since
  // 300 & 0x7F is 0x2C and 300 >> 7 is 2. The length counts UTF-8 bytes, not characters.
  Stream& Text(std::string_view text) {
    auto length = static_cast<uint32_t>(text.size());
    for (; length >= 0x80; length >>= 7) U8(static_cast<uint8_t>(length | 0x80));
    U8(static_cast<uint8_t>(length));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // A record type byte and four Int32 values, 17 bytes in all: root id, header id -1, major
  // version 1, minor version 0. The root id must match an object defined later in the stream.
  Stream& Header(int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
  // Record type 12. Class records name their library by this id, so it has to be written before
  // the first class record that uses it.
  Stream& Library(int32_t id, std::string_view name = kDefaultLibrary) { return U8(12).I32(id).Text(name); }
  // ClassWithMembersAndTypes "Holder" with one member "Item" of type Object; its value follows.
  Stream& Holder(int32_t id, int32_t library) {
    // The byte 2 is the member type Object, which needs no extra type information, so the library
    // id follows at once. The caller must append exactly one value record for Item.
    return U8(5).I32(id).Text("Holder").I32(1).Text("Item").U8(2).I32(library);
  }
  // ClassWithMembersAndTypes "PlayerData" { Int32 PlayerCoins = coins }.
  Stream& Player(int32_t id, int32_t library, int32_t coins) {
    // Unlike Holder this record is complete. U8(0) declares a primitive member and U8(8) says
    // which one, Int32. A primitive member's value is stored bare, so the coins follow the library
    // id with no record type in front.
    return U8(5).I32(id).Text("PlayerData").I32(1).Text("PlayerCoins").U8(0).U8(8).I32(library).I32(coins);
  }
  Stream& Reference(int32_t id) { return U8(9).I32(id); }
  Stream& End() { return U8(11); }
};

// The name given here is what error messages start with, so the tests can check for "test.bin"
// whatever file the bytes came from.
Result<Graph> Parse(const std::vector<uint8_t>& bytes, const ReadOptions& options = {}) {
  return Reader::Read(bytes, "test.bin", options);
}

// Follows the member's reference to the class record it points to. The result refers into the
// graph, so the graph must outlive it. On failure the test is marked failed but goes on with an
// empty record.
const ClassRecord& Class(const Graph& graph, const ClassRecord& owner, std::string_view member) {
  Result<const ClassRecord*> found = graph.GetClass(owner, member);
  EXPECT_TRUE(found.Ok()) << found.ErrorMessage();
  // Static, because the function returns a reference and a local record would be gone by the time
  // the caller used it.
  static const ClassRecord kNone;
  return found ? **found : kNone;
}

// Works as Class does, for members that refer to arrays. After a failure the caller gets an array
// without elements, so a test that indexes the elements should assert their count first.
const ArrayRecord& Array(const Graph& graph, const ClassRecord& owner, std::string_view member) {
  Result<const ArrayRecord*> found = graph.GetArray(owner, member);
  EXPECT_TRUE(found.Ok()) << found.ErrorMessage();
  static const ArrayRecord kNone;
  return found ? **found : kNone;
}

TEST(NrbfReader, ReadsGameDataWrittenByBinaryFormatter) {
  Result<Graph> graph = Parse(DataFile("GameData.bin")); // Activity 7, Unlock 3, coins 250, true
  ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
  Result<const ClassRecord*> root = graph->RootClass("GameData");
  ASSERT_TRUE(root.Ok()) << root.ErrorMessage();
  const ClassRecord& game = **root;
  EXPECT_EQ(game.library, kDefaultLibrary);
  // Fatal on purpose: the checks below index the members directly and would read out of bounds if
  // there were fewer.
  ASSERT_EQ(game.members.size(), 4u);
  EXPECT_EQ(game.members[0].name, "Activity");
  EXPECT_EQ(game.members[1].name, "UnlockActivity");
  EXPECT_EQ(game.members[2].name, "m_PlayerData");
  EXPECT_EQ(game.members[3].name, "TaskGenerateFirstTime");
  EXPECT_EQ(game.members[2].type, MemberType::Class("PlayerData"));
  EXPECT_EQ(graph->Get<int32_t>(game, "Activity").Value(), 7);
  EXPECT_EQ(graph->Get<int32_t>(game, "UnlockActivity").Value(), 3);
  EXPECT_TRUE(graph->Get<bool>(game, "TaskGenerateFirstTime").Value());
  const ClassRecord& player = Class(*graph, game, "m_PlayerData");
  EXPECT_EQ(player.className, "PlayerData");
  EXPECT_EQ(graph->Get<int32_t>(player, "PlayerCoins").Value(), 250);
}

TEST(NrbfReader, ReadsNullMember) {
  Result<Graph> graph = Parse(DataFile("GameDataNullPlayer.bin"));
  ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
  const ClassRecord& game = *graph->RootClass().Value();
  // A null member keeps its declared class, so the type is still known although there is no object
  // to take it from.
  EXPECT_TRUE(game.Find("m_PlayerData")->value.IsNull());
  EXPECT_EQ(game.Find("m_PlayerData")->type, MemberType::Class("PlayerData"));
  // The checked lookup turns a null into an error that names class and member, instead of handing
  // out a null pointer.
  Result<const ClassRecord*> player = graph->GetClass(game, "m_PlayerData");
  ASSERT_FALSE(player.Ok());
  EXPECT_EQ(player.ErrorMessage(), "test.bin: GameData.m_PlayerData is null, expected an object reference");
}

// The sample holds one member of every kind BinaryFormatter distinguishes; see peer/Peer.cs.
class NrbfSample : public testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body, so the tests may take the graph and its
  // root for granted.
  void SetUp() override {
    Result<Graph> read = Parse(DataFile("SampleTyped.bin"));
    ASSERT_TRUE(read.Ok()) << read.ErrorMessage();
    graph = std::move(*read);
    // A copy of the root record. The references it holds are ids, so they still resolve through
    // the graph member.
    sample = *graph.RootClass("Sample").Value();
  }
  // Reads a member of the root as T. A missing member or one of another type is reported with the
  // reader's message and yields a default T, so the remaining checks in the test still run.
  template <typename T> T Get(std::string_view member) {
    Result<T> value = graph.Get<T>(sample, member);
    EXPECT_TRUE(value.Ok()) << value.ErrorMessage();
    return value ? *value : T{};
  }
  // Uses the bounds-checked at(), so an array that is too short throws and fails the test instead
  // of reading past the end.
  const Value& At(const ArrayRecord& array, std::size_t i) { return array.elements.at(i); }

  Graph graph;
  ClassRecord sample;
};

TEST_F(NrbfSample, Primitives) {
  EXPECT_EQ(Get<bool>("B"), true);
  EXPECT_EQ(Get<uint8_t>("U8"), 200);
  EXPECT_EQ(Get<int8_t>("I8"), -5);
  EXPECT_EQ(Get<char16_t>("C"), u'A');
  // The euro sign takes three bytes in UTF-8 (E2 82 AC), while 'A' takes one, so a Char has no
  // fixed size in the stream.
  EXPECT_EQ(Get<char16_t>("WideC"), u'\u20AC');
  EXPECT_EQ(Get<int16_t>("I16"), -1234);
  EXPECT_EQ(Get<int32_t>("I32"), -123456);
  // The extreme values here and for UInt64 have their top bit set, which a read through a narrower
  // type or one of the other signedness would lose.
  EXPECT_EQ(Get<int64_t>("I64"), INT64_MIN);
  EXPECT_EQ(Get<uint16_t>("U16"), 65000);
  EXPECT_EQ(Get<uint32_t>("U32"), 4000000000u);
  EXPECT_EQ(Get<uint64_t>("U64"), UINT64_MAX);
  EXPECT_EQ(Get<float>("F32"), 1.5f);
  EXPECT_EQ(Get<double>("F64"), -2.25);
  EXPECT_EQ(Get<Decimal>("Dec").text, "12.345");
  DateTime when = Get<DateTime>("When");
  EXPECT_EQ(when.Ticks(), 637135310450000000); // 2020-01-02 03:04:05
  EXPECT_EQ(when.Kind(), 1);                   // DateTimeKind.Utc
  // Ticks are 100 nanoseconds, so 900000000 of them are 90 seconds.
  EXPECT_EQ(Get<TimeSpan>("Span").ticks, 900000000);
}

TEST_F(NrbfSample, StringsAndBoxedValues) {
  EXPECT_EQ(Get<std::string>("Text"), "h\xC3\xA9llo w\xC3\xB6rld");
  EXPECT_EQ(Get<std::string>("Same"), Get<std::string>("Text")); // a MemberReference to Text
  EXPECT_TRUE(sample.Find("NoText")->value.IsNull());
  EXPECT_EQ(Get<std::string>("Long"), std::string(300, 'x')); // two-byte length prefix
  // A boxed value carries its own primitive type in the stream, because the declared member type
  // is only Object. Get returns the unboxed value, while the member's type stays Object as checked
  // below.
  EXPECT_EQ(Get<int32_t>("Boxed"), 42);
  EXPECT_EQ(Get<double>("BoxedDouble"), 3.5);
  EXPECT_EQ(Get<std::string>("BoxedString"), "boxed");
  EXPECT_EQ(sample.Find("Boxed")->type, MemberType::Object());
  EXPECT_TRUE(sample.Find("Nothing")->value.IsNull());
}

TEST_F(NrbfSample, ObjectsStructsAndCycles) {
  const ClassRecord& where = Class(graph, sample, "Where");
  EXPECT_TRUE(where.valueType);
  // The sign is what tells structs apart here: a value type has no identity to share, and the
  // sample's struct has a negative id.
  EXPECT_LT(sample.Find("Where")->value.As<ObjectRef>()->id, 0); // structs get negative ids
  EXPECT_EQ(graph.Get<int32_t>(where, "X").Value(), 1);
  EXPECT_EQ(graph.Get<std::string>(where, "Label").Value(), "p");

  // Equal references mean the same object, not merely equal contents. Shared and First must lead
  // to one record, while Second is a separate object of the same class.
  EXPECT_EQ(Get<ObjectRef>("Shared"), Get<ObjectRef>("First"));
  EXPECT_NE(Get<ObjectRef>("Second"), Get<ObjectRef>("First"));
  EXPECT_EQ(graph.Get<int32_t>(Class(graph, sample, "Second"), "PlayerCoins").Value(), 8);
  EXPECT_FALSE(Class(graph, sample, "First").valueType);

  // Two objects that point at each other: Ring leads to a, a's Next to b, and b's Next back to a.
  // The last check compares references, which ends the walk after one round.
  const ClassRecord& a = Class(graph, sample, "Ring");
  const ClassRecord& b = Class(graph, a, "Next");
  EXPECT_EQ(graph.Get<std::string>(b, "Name").Value(), "b");
  EXPECT_EQ(graph.Get<ObjectRef>(b, "Next").Value(), Get<ObjectRef>("Ring"));

  const ClassRecord& colour = Class(graph, sample, "Colour");
  EXPECT_TRUE(colour.valueType);
  // .NET stores an enum as a value type with the single field value__, which holds the number.
  EXPECT_EQ(graph.Get<int32_t>(colour, "value__").Value(), 2); // Tint.Blue

  const ClassRecord& numbers = Class(graph, sample, "Numbers");
  EXPECT_TRUE(numbers.library.empty()); // System.Collections.Generic.List`1, a system class
  const ArrayRecord& items = Array(graph, numbers, "_items");
  // The list's backing array is longer than the list: four slots with _size 2, so only the first
  // two elements are list items.
  ASSERT_EQ(items.elements.size(), 4u);
  EXPECT_EQ(items.elements[1], Value(int32_t{20}));
  EXPECT_EQ(graph.Get<int32_t>(numbers, "_size").Value(), 2);
}

TEST_F(NrbfSample, Arrays) {
  const ArrayRecord& ints = Array(graph, sample, "Ints");
  EXPECT_EQ(ints.elementType, MemberType::Primitive(PrimitiveType::Int32));
  EXPECT_EQ(ints.elements, (std::vector<Value>{int32_t{1}, int32_t{2}, int32_t{3}}));
  // 0 and 255 are the ends of the Byte range; the latter would come out as -1 if the elements were
  // read as signed.
  EXPECT_EQ(Array(graph, sample, "Bytes").elements, (std::vector<Value>{uint8_t{0}, uint8_t{255}}));
  EXPECT_EQ(Array(graph, sample, "Chars").elements,
            (std::vector<Value>{char16_t{u'o'}, char16_t{u'\u00e9'}, char16_t{u'\u20AC'}}));

  const ArrayRecord& strings = Array(graph, sample, "Strings");
  // The third element is the same text as the Text member, and "a" occurs twice. Whether a string
  // is written out or referred to, the array must hold its text.
  EXPECT_EQ(strings.elements, (std::vector<Value>{"a", Null{}, Get<std::string>("Text"), "a"}));
  EXPECT_EQ(Array(graph, sample, "FewNulls").elements,
            (std::vector<Value>{Null{}, Null{}, Null{}, "end"})); // ObjectNullMultiple256

  const ArrayRecord& objects = Array(graph, sample, "Objects");
  ASSERT_EQ(objects.elements.size(), 6u);
  EXPECT_EQ(At(objects, 0), Value(int32_t{1}));
  EXPECT_EQ(At(objects, 1), Value("two"));
  EXPECT_TRUE(At(objects, 2).IsNull());
  EXPECT_EQ(At(objects, 4), Value(Get<ObjectRef>("First")));
  EXPECT_EQ(At(objects, 5), Value(2.5f));

  const ArrayRecord& players = Array(graph, sample, "Players");
  EXPECT_EQ(players.elementType, MemberType::Class("PlayerData"));
  // Index 0 and index 299 hold objects and the 298 slots between are null. That is more than 255,
  // the most a one-byte run count can hold, so the four-byte form is used.
  ASSERT_EQ(players.elements.size(), 300u); // 298 nulls in one ObjectNullMultiple
  EXPECT_EQ(At(players, 0), Value(Get<ObjectRef>("First")));
  for (std::size_t i = 1; i < 299; ++i) EXPECT_TRUE(At(players, i).IsNull()) << i;
  EXPECT_NE(At(players, 299).As<ObjectRef>(), nullptr);

  const ArrayRecord& grid = Array(graph, sample, "Grid");
  EXPECT_EQ(grid.shape, ArrayShape::Rectangular);
  EXPECT_EQ(grid.lengths, (std::vector<int32_t>{2, 3}));
  // Elements of a rectangular array are stored flat, row by row. With lengths 2 and 3, index 5 is
  // cell [1,2], since 1 * 3 + 2 = 5.
  EXPECT_EQ(At(grid, 5), Value(int32_t{6}));
  EXPECT_EQ(sample.Find("Grid")->type, MemberType::SystemClass("System.Int32[,]"));

  const ArrayRecord& jagged = Array(graph, sample, "Jagged");
  EXPECT_EQ(jagged.shape, ArrayShape::Jagged);
  EXPECT_EQ(jagged.elementType, MemberType::PrimitiveArray(PrimitiveType::Int32));
  EXPECT_TRUE(At(jagged, 1).IsNull());
  // The inner arrays are objects of their own, and the outer elements only refer to them, so each
  // takes another lookup.
  EXPECT_EQ(graph.FindArray(*At(jagged, 2).As<ObjectRef>())->elements.size(), 2u);

  const ArrayRecord& points = Array(graph, sample, "Points");
  const ClassRecord* second = graph.FindClass(*At(points, 1).As<ObjectRef>());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->valueType); // a ClassWithId reusing the metadata of "Where"
  EXPECT_EQ(second->className, "Point");
  EXPECT_EQ(graph.Get<int32_t>(*second, "Y").Value(), 6);
  EXPECT_TRUE(second->Find("Label")->value.IsNull());
}

TEST_F(NrbfSample, UntypedStreamReadsWithKnownMemberTypes) {
  ReadOptions options;
  // The untyped stream has the member names but not their types, without which the size of a value
  // is unknown. The types are taken from the typed reading of the same objects.
  options.memberTypes = Reader::MemberTypesFrom(graph);
  Result<Graph> untyped = Parse(DataFile("SampleUntyped.bin"), options);
  ASSERT_TRUE(untyped.Ok()) << untyped.ErrorMessage();
  Graph expected = graph;
  // The two graphs should differ only in whether the types were in the record, so that flag is
  // cleared in the copy before the comparison. FindClass gives null for arrays, which have no such
  // flag. The loop changes records in place and adds or removes none, so the iteration stays
  // valid.
  for (const auto& [id, object] : expected.Objects())
    if (ClassRecord* record = expected.FindClass(ObjectRef{id})) record->typesInRecord = false;
  EXPECT_TRUE(*untyped == expected);
  EXPECT_FALSE(untyped->RootClass().Value()->typesInRecord);
}

TEST(NrbfReader, UntypedStreamWithoutMemberTypesFailsCleanly) {
  Result<Graph> graph = Parse(DataFile("SampleUntyped.bin"));
  ASSERT_FALSE(graph.Ok());
  // Without the types the reader must stop with a located error rather than guess how long the
  // values are.
  EXPECT_NE(graph.ErrorMessage().find("test.bin at offset "), std::string::npos) << graph.ErrorMessage();
}

TEST(NrbfReader, ReferencesMayPointForwardAndBackwardAndFormCycles) {
  Stream s;
  s.Header(40).Library(7);
  // A class record lists all member names first, then all member types, then the values in the
  // same order. The three bytes of 2 below declare all three members as Object.
  s.U8(5).I32(40).Text("Pair").I32(3).Text("Next").Text("Back").Text("Self");
  s.U8(2).U8(2).U8(2).I32(7);
  s.Reference(-3).Reference(40).Reference(40); // forward to -3, then the root itself twice
  s.Player(-3, 7, 5);
  s.End();
  Result<Graph> graph = Parse(s.bytes);
  ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
  const ClassRecord& pair = *graph->RootClass("Pair").Value();
  // When the reference was read, object -3 did not exist yet. The lookup succeeds because
  // references are kept as ids and resolved through the finished graph.
  EXPECT_EQ(graph->Get<int32_t>(Class(*graph, pair, "Next"), "PlayerCoins").Value(), 5);
  EXPECT_EQ(graph->Get<ObjectRef>(pair, "Self").Value(), ObjectRef{40});
  EXPECT_EQ(graph->Root(), ObjectRef{40});
}

// A cycle is legal in the format, so it reads; code that expects a tree of particular classes
// gets a clear error from the checked lookups instead of following it.
TEST(NrbfReader, CycleBackToTheRootReadsButFailsTheTypedLookup) {
  std::vector<uint8_t> bytes = DataFile("GameData.bin");
  // The record type is at 204 and the id follows in 205 to 208, lowest byte first, so changing
  // this one byte is enough to turn the id into 1, the root's own.
  bytes[205] = 1; // m_PlayerData's MemberReference now names the GameData itself
  Result<Graph> graph = Parse(bytes);
  ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
  const ClassRecord& game = *graph->RootClass().Value();
  // The third argument is the class the caller expects. The reference itself resolves, so it is
  // this name check that fails.
  Result<const ClassRecord*> player = graph->GetClass(game, "m_PlayerData", "PlayerData");
  ASSERT_FALSE(player.Ok());
  EXPECT_EQ(player.ErrorMessage(), "test.bin: GameData.m_PlayerData refers to a GameData, expected a PlayerData");
}

TEST(NrbfReader, ResolvesReferencesToStringsIntoText) {
  Stream s;
  s.Header().Library(2);
  // Both members are declared String (type byte 1), yet each value is still a record of its own,
  // either a string record or a reference to one.
  s.U8(5).I32(1).Text("Names").I32(2).Text("A").Text("B").U8(1).U8(1).I32(2);
  s.Reference(9).U8(6).I32(9).Text("late"); // A refers forward to the string that B defines
  s.End();
  Result<Graph> graph = Parse(s.bytes);
  ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
  const ClassRecord& names = *graph->RootClass().Value();
  // Get returns the text for both members, so callers need not know which of them held the string
  // and which the reference.
  EXPECT_EQ(graph->Get<std::string>(names, "A").Value(), "late");
  EXPECT_EQ(graph->Get<std::string>(names, "B").Value(), "late");
}

TEST(NrbfReader, LibrariesMayAppearBeforeAnyValue) {
  Stream s;
  s.Header().Library(100, "First, Version=1.0.0.0");
  // The second library record stands between Holder's metadata and the value of its Item. It must
  // be registered without being taken for that value.
  s.Holder(1, 100).Library(55, "Other, Version=2.0.0.0").Reference(2);
  s.Player(2, 55, 9).End();
  Result<Graph> graph = Parse(s.bytes);
  ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
  const ClassRecord& holder = *graph->RootClass().Value();
  EXPECT_EQ(holder.library, "First, Version=1.0.0.0");
  EXPECT_EQ(Class(*graph, holder, "Item").library, "Other, Version=2.0.0.0");
}

TEST(NrbfReader, ReadFileNamesTheFileInErrors) {
  std::string folder = (std::filesystem::temp_directory_path() / "nrbf-read-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the writable buffer of the string,
  // which afterwards holds the real folder name.
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  std::filesystem::path missing = std::filesystem::path(folder) / "Gearloft.Data";
  Result<Graph> graph = Reader::ReadFile(missing);
  // Removed before the assertions, because a failed ASSERT leaves the test at once and would leave
  // the folder behind.
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(graph.Ok());
  // rfind with position 0 can only match at the very start, so this is a prefix test. The message
  // must begin with the full path.
  EXPECT_EQ(graph.ErrorMessage().rfind(missing.string() + ": ", 0), 0u) << graph.ErrorMessage();

  std::filesystem::path real = std::filesystem::path(TORQWAY_TEST_DATA) / "nrbf" / "GameData.bin";
  ReadOptions small;
  // GameData.bin is more than 210 bytes long, so a limit of 100 must refuse it. The same file is
  // read under the default limits next, which shows that the limit was the cause.
  small.maxFileBytes = 100;
  EXPECT_FALSE(Reader::ReadFile(real, small).Ok());
  Result<Graph> ok = Reader::ReadFile(real);
  ASSERT_TRUE(ok.Ok()) << ok.ErrorMessage();
  EXPECT_EQ(ok->Source(), real.string());
}

// One broken stream with the error it should give. The name only labels test failures.
struct DamagedCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* message; // a fragment the error must contain
};

// Overwrites bytes without inserting any, so all later offsets stay as they were. The vector is
// passed by value, which leaves the caller's original intact. The replacement must fit inside the
// stream, since copy does not check the end.
std::vector<uint8_t> Replace(std::vector<uint8_t> bytes, std::size_t at, std::vector<uint8_t> with) {
  std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

// Each case breaks one rule. The length prefix FF FF FF FF 07 is a well-formed 2147483647, far
// more than the stream holds, while 7F as fifth byte carries bits beyond 32. An array of 1000
// Int64 needs 8000 bytes where one is left, so the claimed length must be checked against the
// data. Three lengths of 2147483647 multiply to more than 64 bits can hold, so the element limit
// has to catch them before the product wraps.
std::vector<DamagedCase> DamagedCases() {
  // The base for the Replace cases. It is a valid stream, so the replaced bytes are the only
  // reason for the error. The class name starts at 99: record type at 93, id in 94 to 97, length
  // at 98.
  std::vector<uint8_t> game = DataFile("GameData.bin");
  // GameData.bin: header 0..16, BinaryLibrary 17..92, GameData record from 93 (member count at
  // 107, member types 170..173, PlayerData's library id 187..190), its values from 196 with the
  // MemberReference at 204, and the PlayerData record from 210.
  std::vector<DamagedCase> cases = {
      {"empty", {}, "at offset 0: unexpected end of data reading stream header"},
      {"not a header", Stream().U8(5).I32(1).bytes, "does not start with a SerializedStreamHeader"},
      {"wrong version", Stream().U8(0).I32(1).I32(-1).I32(2).I32(0).End().bytes, "format version 2.0"},
      {"bad record type", Replace(game, 93, {0x63}), "at offset 93: unexpected record type 99"},
      {"method call record", Replace(game, 93, {21}), "unexpected MethodCall record"},
      {"no message end", {game.begin(), game.end() - 1}, "unexpected end of data reading record type"},
      {"huge string length", Replace(game, 22, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}),
       "library name length 2147483647 exceeds"},
      {"malformed length prefix", Replace(game, 22, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
       "length prefix of library name is malformed"},
      {"huge member count", Replace(game, 107, {0xFF, 0xFF, 0xFF, 0x7F}), "member count 2147483647 exceeds"},
      {"negative member count", Replace(game, 107, {0xFF, 0xFF, 0xFF, 0xFF}), "member count is negative"},
      {"reference to missing id", Replace(game, 205, {0x63, 0, 0, 0}),
       "at offset 204: reference to object id 99, which the stream never defines"},
      {"undefined library", Replace(game, 187, {0x09, 0, 0, 0}), "library id 9 is not defined"},
      {"bad member type", Replace(game, 170, {0x09}), "member type 9 is not a binary type"},
      {"bad primitive type", Replace(game, 174, {0x04}), "primitive type 4 is not a primitive type"},
      {"string primitive type", Replace(game, 174, {0x12}), "primitive type 18 is not a primitive type"},
      {"invalid UTF-8", Replace(game, 99, {0xC3, 0x28}), "class name is not valid UTF-8"},
      {"root never defined", Replace(game, 1, {0x05, 0, 0, 0}), "root object id 5 is never defined"},
      {"duplicate object id", Replace(game, 211, {0x01, 0, 0, 0}), "at offset 210: object id 1 is defined twice"},
      {"unexpected record at top level", Stream().Header().Reference(1).End().bytes,
       "unexpected MemberReference record between objects"},
      {"root is a string", Stream().Header().U8(6).I32(1).Text("x").End().bytes, "the root is a string"},
      {"ClassWithId without metadata", Stream().Header().U8(1).I32(1).I32(8).End().bytes,
       "metadata id 8, which no earlier class record defines"},
      {"ClassWithId naming itself", Stream().Header().U8(1).I32(1).I32(1).End().bytes,
       "metadata id 1, which no earlier class record defines"},
      {"struct containing itself",
       [] {
         Stream s;
         // Object 1 supplies the metadata that the nested records below reuse.
         s.Header().Library(2).Holder(1, 2);
         // Record type 1 is a new object that borrows the class layout of an earlier one, here id
         // 1. The ids run -2, -3, -4 and so on, because a repeated id would give a different
         // error. A hundred levels are well past the limit of 64.
         for (int i = 0; i < 100; ++i) s.U8(1).I32(-2 - i).I32(1); // each one's Item is the next
         return s.End().bytes;
       }(),
       "records nest deeper than 64"},
      {"null run larger than the array", Stream().Header().U8(16).I32(1).I32(2).U8(14).I32(1000000000).End().bytes,
       "null run of 1000000000 does not fit the 2 values left"},
      {"empty null run", Stream().Header().U8(16).I32(1).I32(2).U8(13).U8(0).End().bytes, "null run of 0"},
      {"null run over a primitive member",
       Stream().Header().U8(4).I32(1).Text("S").I32(2).Text("A").Text("B").U8(2).U8(0).U8(8).U8(13).U8(2).End().bytes,
       "a null run covers S.B, a primitive member"},
      {"huge primitive array", Stream().Header().U8(15).I32(1).I32(0x7FFFFFFF).U8(8).End().bytes,
       "more than 1048576 members and elements"},
      {"primitive array longer than the data", Stream().Header().U8(15).I32(1).I32(1000).U8(9).End().bytes,
       "array of 1000 Int64 exceeds the 1 bytes left"},
      {"huge object array", Stream().Header().U8(16).I32(1).I32(0x40000000).End().bytes, "more than 1048576 members"},
      {"huge rectangular array",
       Stream().Header().U8(7).I32(1).U8(2).I32(3).I32(0x7FFFFFFF).I32(0x7FFFFFFF).I32(0x7FFFFFFF).U8(2).End().bytes,
       "more than 1048576 members"},
      {"rank beyond 32", Stream().Header().U8(7).I32(1).U8(2).I32(33).End().bytes,
       "array rank 33 does not fit its shape"},
      {"single array of rank 2", Stream().Header().U8(7).I32(1).U8(0).I32(2).End().bytes,
       "array rank 2 does not fit its shape"},
      {"bad array shape", Stream().Header().U8(7).I32(1).U8(6).End().bytes, "array shape 6 is not a BinaryArray type"},
      {"bad Char", Stream().Header().U8(15).I32(1).I32(1).U8(3).U8(0xFF).End().bytes,
       "Char is not a valid UTF-8 character"},
      {"four-byte Char", Stream().Header().U8(15).I32(1).I32(1).U8(3).U8(0xF0).U8(0x9F).U8(0x98).U8(0x80).End().bytes,
       "Char is not a valid UTF-8 character"},
      {"bad Decimal", Stream().Header().U8(15).I32(1).I32(1).U8(5).Text("1e5").End().bytes,
       "Decimal \"1e5\" is not a decimal number"},
      {"typed primitive of type Null", Stream().Header().U8(16).I32(1).I32(1).U8(8).U8(17).End().bytes,
       "primitive type 17 is not a primitive type"},
      {"duplicate library", Stream().Header().Library(2).Library(2).End().bytes, "library id 2 is defined twice"},
  };
  return cases;
}

TEST(NrbfReader, DamagedStreamsGiveErrorsNamingSourceAndOffset) {
  // The vector of cases is a temporary, but a range-based for keeps it alive until the loop ends.
  for (const DamagedCase& c : DamagedCases()) {
    Result<Graph> graph = Parse(c.bytes);
    // A stream that is wrongly accepted stops the whole test, since there is no error message to
    // check. A wrong message only fails its own case, and the rest still run.
    ASSERT_FALSE(graph.Ok()) << c.name;
    EXPECT_EQ(graph.ErrorMessage().rfind("test.bin at offset ", 0), 0u) << c.name << ": " << graph.ErrorMessage();
    EXPECT_NE(graph.ErrorMessage().find(c.message), std::string::npos) << c.name << ": " << graph.ErrorMessage();
  }
}

TEST(NrbfReader, EveryTruncationIsAnError) {
  for (const char* name : {"GameData.bin", "SampleTyped.bin"}) {
    std::vector<uint8_t> bytes = DataFile(name);
    // Proves that the whole file is readable, so every failure below comes from the cut alone.
    ASSERT_TRUE(Parse(bytes).Ok()) << name;
    // Runs over every proper prefix, from the empty stream to one byte short. The last lacks only
    // MessageEnd, so a reader that stopped quietly at the end of the data would be caught there.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
      Result<Graph> graph = Parse(cut);
      ASSERT_FALSE(graph.Ok()) << name << " cut at " << length;
      const std::string& message = graph.ErrorMessage();
      // There are two ways to run short: the data ends inside a field, or a count announces more
      // than the remaining bytes can hold and is refused before the elements are read.
      bool saysShort = message.find("unexpected end of data") != std::string::npos ||
                       message.find("bytes left") != std::string::npos;
      EXPECT_TRUE(saysShort) << name << " cut at " << length << ": " << message;
    }
  }
}

// Every byte replaced by a few telling values: whatever the reader decides, it must decide it
// without crashing (run under the asan preset to see that), and an error must say where.
TEST(NrbfReader, CorruptedBytesNeverCrash) {
  for (const char* name : {"GameData.bin", "SampleTyped.bin"}) {
    std::vector<uint8_t> bytes = DataFile(name);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      // As the top byte of an Int32, 7F gives a huge positive number and FF a negative one. The
      // last value flips the lowest bit, turning a type or an id into its neighbour. A replacement
      // may equal the byte already there, which leaves the stream valid.
      for (uint8_t replacement : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}, uint8_t(bytes[at] ^ 0x01)}) {
        std::vector<uint8_t> changed = bytes;
        changed[at] = replacement;
        Result<Graph> graph = Parse(changed);
        // Success is allowed: a changed byte inside a number, such as the coins, just gives
        // another number.
        if (!graph.Ok()) {
          EXPECT_EQ(graph.ErrorMessage().rfind("test.bin at offset ", 0), 0u) << graph.ErrorMessage();
        }
      }
    }
  }
}

TEST(NrbfReader, LimitsAreConfigurable) {
  std::vector<uint8_t> sample = DataFile("SampleTyped.bin");
  ReadOptions fewValues;
  fewValues.maxValues = 100; // the sample holds several hundred members and elements
  Result<Graph> limited = Parse(sample, fewValues);
  ASSERT_FALSE(limited.Ok());
  EXPECT_NE(limited.ErrorMessage().find("more than 100 members and elements"), std::string::npos);

  Stream nested;
  nested.Header().Library(2).Holder(1, 2);
  // Three structs with ids -2, -3 and -4, each the Item of the one before.
  for (int i = 0; i < 3; ++i) nested.U8(1).I32(-2 - i).I32(1);
  nested.U8(10).End(); // three structs deep, the last one's Item null
  // The stream reads under the default depth, so the failure below can only come from the lower
  // limit.
  ASSERT_TRUE(Parse(nested.bytes).Ok());
  ReadOptions shallow;
  shallow.maxDepth = 2;
  EXPECT_FALSE(Parse(nested.bytes, shallow).Ok());
}

TEST(NrbfReader, TrailingBytesAfterMessageEndAreIgnored) {
  std::vector<uint8_t> bytes = DataFile("GameData.bin");
  // Reading ends at the MessageEnd record, so whatever follows it does not matter, not even an
  // invalid record type such as DE.
  bytes.insert(bytes.end(), {0xDE, 0xAD});
  EXPECT_TRUE(Parse(bytes).Ok());
}

} // namespace
} // namespace tq::nrbf
