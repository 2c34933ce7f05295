// The writer's output compared byte for byte with what .NET's BinaryFormatter wrote for the
// same objects (files made once by the peer under peer/ and kept in data/nrbf).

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

// Checks that the writer gives exactly the bytes .NET wrote, and that it refuses graphs that
// contradict themselves. Graphs are either built in code or read from the sample files, pass
// through Written, and are compared with the stored file or read back. Because whole files are
// compared, object ids, record kinds and the order of records all count. The last tests use a
// temporary folder per test to check how WriteFile treats the file already on disk.
std::vector<uint8_t> DataFile(const std::string& name) {
  std::ifstream file(std::filesystem::path(TORQWAY_TEST_DATA) / "nrbf" / name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// On failure the writer's message is reported and the result is empty, so callers that index into
// the bytes must check the size first.
std::vector<uint8_t> Written(const Graph& graph) {
  Result<std::vector<uint8_t>> bytes = Writer::Write(graph);
  EXPECT_TRUE(bytes.Ok()) << bytes.ErrorMessage();
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// What the game's save code does with its GameData.
Graph GameDataGraph(int32_t activity, int32_t unlock, int32_t coins, bool flag) {
  // The player must be added first, since Add returns the reference that the game record stores.
  // The game is added last and becomes the root.
  Graph graph;
  ClassRecord player("PlayerData");
  player.Add("PlayerCoins", coins);
  ClassRecord game("GameData");
  game.Add("Activity", activity)
      .Add("UnlockActivity", unlock)
      .Add("m_PlayerData", graph.Add(std::move(player)))
      .Add("TaskGenerateFirstTime", flag);
  graph.SetRoot(graph.Add(std::move(game)));
  return graph;
}

TEST(NrbfWriter, WritesGameDataAsBinaryFormatterDoes) {
  // The player enters the graph before the game, yet the file has the game as object 1. Ids in the
  // stream therefore follow the order of writing, not of adding.
  EXPECT_EQ(Written(GameDataGraph(7, 3, 250, true)), DataFile("GameData.bin"));
}

TEST(NrbfWriter, WritesNullClassMemberWithItsDeclaredType) {
  Graph graph;
  ClassRecord game("GameData");
  // A null says nothing about its class, so m_PlayerData needs its type spelled out. The type is
  // written to the stream even when there is no object.
  game.Add("Activity", int32_t{0})
      .Add("UnlockActivity", int32_t{0})
      .Add("m_PlayerData", Null{}, MemberType::Class("PlayerData"))
      .Add("TaskGenerateFirstTime", false);
  graph.SetRoot(graph.Add(std::move(game)));
  EXPECT_EQ(Written(graph), DataFile("GameDataNullPlayer.bin"));
}

TEST(NrbfWriter, GraphIdsAreOnlyHandles) {
  Graph graph;
  ClassRecord player("PlayerData");
  player.Add("PlayerCoins", int32_t{250});
  // Insert takes an id of the caller's choice, unlike Add, which hands one out. Here -40 belongs
  // to an ordinary class: being a struct depends on valueType, not on the sign.
  ASSERT_TRUE(graph.Insert(-40, std::move(player)));
  ClassRecord game("GameData");
  game.Add("Activity", int32_t{7})
      .Add("UnlockActivity", int32_t{3})
      .Add("m_PlayerData", ObjectRef{-40})
      .Add("TaskGenerateFirstTime", true);
  ASSERT_TRUE(graph.Insert(9000, std::move(game)));
  graph.SetRoot(ObjectRef{9000});
  // Neither -40 nor 9000 may show up in the output, because the writer numbers the objects anew.
  EXPECT_EQ(Written(graph), DataFile("GameData.bin"));
}

// The samples use every record kind, shared and cyclic references, structs, null runs and
// repeated classes; rewriting what we read must give .NET's bytes back, ids included.
TEST(NrbfWriter, RewritesBinaryFormatterStreamsByteForByte) {
  for (const char* name : {"GameData.bin", "GameDataNullPlayer.bin", "SampleTyped.bin"}) {
    std::vector<uint8_t> original = DataFile(name);
    Result<Graph> graph = Reader::Read(original, name);
    ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
    EXPECT_EQ(Written(*graph), original) << name;
  }
}

TEST(NrbfWriter, RewritesUntypedStreamByteForByte) {
  Result<Graph> typed = Reader::Read(DataFile("SampleTyped.bin"), "typed");
  ASSERT_TRUE(typed.Ok()) << typed.ErrorMessage();
  // Collects the member types per class from the typed sample, to be handed to the reader for the
  // untyped one.
  std::map<std::string, std::vector<MemberType>> byClass;
  for (const auto& [id, object] : typed->Objects()) {
    if (const ClassRecord* record = std::get_if<ClassRecord>(&object)) {
      // A class may have many objects in the graph. Without the clear, each one would append its
      // types again, so two PlayerData objects would give two types for one member.
      byClass[record->className].clear();
      for (const Member& member : record->members) byClass[record->className].push_back(*member.type);
    }
  }
  ReadOptions options;
  // The lambda uses byClass by reference, so the map must live until Read returns. at() throws for
  // a class the typed sample did not have.
  options.memberTypes = [&](const ClassRecord& record) -> std::optional<std::vector<MemberType>> {
    return byClass.at(record.className);
  };
  std::vector<uint8_t> original = DataFile("SampleUntyped.bin");
  Result<Graph> untyped = Reader::Read(original, "untyped", options);
  ASSERT_TRUE(untyped.Ok()) << untyped.ErrorMessage();
  EXPECT_EQ(Written(*untyped), original);
}

// A root array of `count` nulls and one string, so the null run is followed by a record.
std::vector<uint8_t> NullRunBytes(std::size_t count) {
  Graph graph;
  // Default-constructed values are null, so this makes a run of count nulls.
  std::vector<Value> elements(count);
  elements.emplace_back("end");
  // With Object as element type the array becomes an ArraySingleObject record, whose nine leading
  // bytes are skipped below.
  graph.SetRoot(graph.Add(ArrayRecord::Single(MemberType::Object(), std::move(elements))));
  std::vector<uint8_t> bytes = Written(graph);
  constexpr std::size_t kRunStart = 17 + 9; // header, then ArraySingleObject: type, id, length
  // The string record takes nine bytes: type, four for the id, one for the length and three for
  // "end". MessageEnd adds one.
  constexpr std::size_t kTail = 9 + 1;      // the string record and MessageEnd
  // Written returns nothing when it fails. Without this check the begin iterator below would lie
  // behind the end.
  if (bytes.size() < kRunStart + kTail) return {};
  // What is left between the two is the null run. For two nulls the stream has 38 bytes, and bytes
  // 26 and 27 are 0D 02.
  return {bytes.begin() + kRunStart, bytes.end() - kTail};
}

// A single null is one byte (0A). A run of 2 to 255 takes two bytes, 0D and the count; from 256 on
// it takes five, 0E and a four-byte count with the lowest byte first, so 1000 (0x3E8) is E8 03 00
// 00. The cases 255 and 256 sit on either side of that switch.
TEST(NrbfWriter, NullRunsInArraysUseTheShortestRecord) {
  struct Case {
    std::size_t count;
    std::vector<uint8_t> bytes;
  };
  for (const Case& c : std::vector<Case>{
           {1, {0x0A}},
           {2, {0x0D, 0x02}},
           {255, {0x0D, 0xFF}},
           {256, {0x0E, 0x00, 0x01, 0x00, 0x00}},
           {1000, {0x0E, 0xE8, 0x03, 0x00, 0x00}},
       }) {
    EXPECT_EQ(NullRunBytes(c.count), c.bytes) << c.count << " nulls";
  }
}

// Runs are merged only in arrays. Two null members give 0A 0A, not 0D 02, and the final 0B is
// MessageEnd.
TEST(NrbfWriter, NullMembersAreWrittenOneByOne) {
  Graph graph;
  ClassRecord record("Pair");
  record.Add("A", Null{}).Add("B", Null{});
  graph.SetRoot(graph.Add(std::move(record)));
  std::vector<uint8_t> bytes = Written(graph);
  // Guards the end() - 3 below against an empty result.
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 3, bytes.end()), (std::vector<uint8_t>{0x0A, 0x0A, 0x0B}));
}

// Graphs made in code survive a write and a read unchanged, whatever mix of values they hold.
TEST(NrbfWriter, BuiltGraphsReadBackUnchanged) {
  Graph graph;
  ArrayRecord numbers = ArrayRecord::Single(MemberType::Primitive(PrimitiveType::Double), {0.5, -1e300});
  ArrayRecord grid;
  grid.shape = ArrayShape::RectangularOffset;
  grid.lengths = {2, 2};
  // One lower bound per dimension: the first index runs from 1 to 2, the second from -1 to 0. The
  // 2 * 2 elements are given as one flat list.
  grid.lowerBounds = {1, -1};
  grid.elementType = MemberType::String();
  grid.elements = {"a", Null{}, "b", "a"};
  ClassRecord point("Point");
  point.valueType = true;
  point.Add("X", int16_t{-3}).Add("Name", "\xE2\x82\xAC");
  ClassRecord root("Everything", "Other, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null");
  // The values are picked for their edges. When has its kind in the top two bits (01, Utc) above a
  // tick count of 1; Big exceeds the signed 64-bit range; Boxed is an SByte declared as Object, so
  // its own type must travel with the value.
  root.Add("Flag", false)
      .Add("Letter", char16_t{u'\u00e9'})
      .Add("Money", Decimal{"-0.01"})
      .Add("When", DateTime{0x4000000000000001})
      .Add("Span", TimeSpan{-5})
      .Add("Big", uint64_t{1} << 63)
      .Add("Boxed", int8_t{-1}, MemberType::Object())
      .Add("Numbers", graph.Add(std::move(numbers)))
      .Add("Grid", graph.Add(std::move(grid)))
      .Add("Where", graph.Add(std::move(point)))
      .Add("Nothing", Null{}, MemberType::SystemClass("System.Version"));
  ObjectRef rootRef = graph.Add(std::move(root));
  // The reference to the root exists only once the root has been added, so the cycle is closed
  // afterwards. The change goes through FindClass because root itself has been moved from.
  graph.FindClass(rootRef)->Add("Self", rootRef);
  graph.SetRoot(rootRef);

  std::vector<uint8_t> bytes = Written(graph);
  Result<Graph> read = Reader::Read(bytes, "built");
  ASSERT_TRUE(read.Ok()) << read.ErrorMessage();
  const ClassRecord& back = *read->RootClass("Everything").Value();
  const ClassRecord& original = *graph.RootClass().Value();
  ASSERT_EQ(back.members.size(), original.members.size());
  for (std::size_t i = 0; i < back.members.size(); ++i) {
    const Member& a = back.members[i];
    const Member& b = original.members[i];
    EXPECT_EQ(a.name, b.name);
    // Ids in the two graphs need not agree, so references are compared by the objects they lead
    // to, and all other values directly.
    if (b.value.As<ObjectRef>()) {
      const Object* left = read->Find(*a.value.As<ObjectRef>());
      const Object* right = graph.Find(*b.value.As<ObjectRef>());
      ASSERT_TRUE(left && right) << a.name;
      // Self leads back to the root, whose members are already being compared here. It is checked
      // on its own after the loop.
      if (b.name == "Self") continue;
      if (const ClassRecord* inner = std::get_if<ClassRecord>(right)) {
        const ClassRecord& readInner = std::get<ClassRecord>(*left);
        EXPECT_EQ(readInner.valueType, inner->valueType);
        ASSERT_EQ(readInner.members.size(), inner->members.size());
        for (std::size_t k = 0; k < inner->members.size(); ++k)
          EXPECT_EQ(readInner.members[k].value, inner->members[k].value) << a.name;
      } else {
        // Whole arrays can be compared because their elements are numbers, strings and nulls, not
        // references with differing ids.
        EXPECT_TRUE(*left == *right) << a.name;
      }
    } else {
      EXPECT_EQ(a.value, b.value) << a.name;
    }
  }
  EXPECT_EQ(read->Get<ObjectRef>(back, "Self").Value(), read->Root());
  // Numbers and Grid were added without a type. The writer had to derive one from the array each
  // refers to, and this is what it put in the stream.
  EXPECT_EQ(back.Find("Numbers")->type, MemberType::PrimitiveArray(PrimitiveType::Double));
  EXPECT_EQ(back.Find("Grid")->type, MemberType::SystemClass("System.String[,]"));
  // Writing the graph just read must give the same bytes again, so reading loses nothing that the
  // writer needs.
  EXPECT_EQ(Written(*read), bytes);
}

struct BadGraph {
  const char* name;
  Graph graph;
  const char* message;
};

// Makes a graph of one object. A reference in the record to anything else therefore dangles, as
// with id 99 below.
Graph WithRoot(ClassRecord record) {
  Graph graph;
  graph.SetRoot(graph.Add(std::move(record)));
  return graph;
}

// Each graph breaks one rule the writer has to enforce, mostly a value that does not fit its
// declared type. Such a stream could not be read back correctly, since a reader relies on the
// declared type to know how many bytes a primitive takes.
std::vector<BadGraph> BadGraphs() {
  std::vector<BadGraph> cases;
  cases.push_back({"no root", Graph(), "the graph has no root object"});
  cases.push_back({"dangling reference", WithRoot(ClassRecord("A").Add("Other", ObjectRef{99})),
                   "A.Other: refers to object 99, which the graph lacks"});
  cases.push_back({"primitive of another kind",
                   WithRoot(ClassRecord("A").Add("N", true, MemberType::Primitive(PrimitiveType::Int32))),
                   "A.N: declared Int32 but holds Boolean"});
  cases.push_back({"string member holding a number",
                   WithRoot(ClassRecord("A").Add("S", int32_t{1}, MemberType::String())),
                   "A.S: declared String but holds Int32"});
  cases.push_back({"class member holding a string",
                   WithRoot(ClassRecord("A").Add("P", "x", MemberType::Class("PlayerData"))),
                   "A.P: declared class PlayerData but holds String"});
  // The empty library is passed explicitly. A class type in the stream has to refer to a library,
  // so it cannot be written without one, even for a null value.
  cases.push_back({"class type without library",
                   WithRoot(ClassRecord("A").Add("P", Null{}, MemberType::Class("PlayerData", ""))),
                   "class type PlayerData has no library"});
  cases.push_back({"primitive type Null",
                   WithRoot(ClassRecord("A").Add("N", Null{}, MemberType::Primitive(PrimitiveType::Null))),
                   "has no primitive type"});
  {
    Graph graph;
    ArrayRecord array = ArrayRecord::Single(MemberType::Object(), {int32_t{1}});
    // Sets the length to 2 while the array keeps its single element.
    array.lengths = {2};
    graph.SetRoot(graph.Add(std::move(array)));
    cases.push_back({"array lengths and elements differ", std::move(graph), "lengths give 2 elements but it holds 1"});
  }
  {
    Graph graph;
    ClassRecord loop("Loop");
    loop.valueType = true;
    ObjectRef self = graph.Add(std::move(loop));
    // A class may refer to itself, because it is written once and then referred to by id. A struct
    // is written in place as the member's value, so this one would nest without end; the writer's
    // depth limit stops it.
    graph.FindClass(self)->Add("Inner", self);
    graph.SetRoot(graph.Add(ClassRecord("Holder").Add("Loop", self)));
    cases.push_back({"struct containing itself", std::move(graph), "structs nest deeper than 64"});
  }
  return cases;
}

TEST(NrbfWriter, InconsistentGraphsAreRefused) {
  // Not const, because the source name is set on each graph. The writer puts that name at the
  // front of its errors.
  for (BadGraph& c : BadGraphs()) {
    c.graph.SetSource("built.bin");
    Result<std::vector<uint8_t>> bytes = Writer::Write(c.graph);
    ASSERT_FALSE(bytes.Ok()) << c.name;
    EXPECT_EQ(bytes.ErrorMessage().rfind("built.bin: ", 0), 0u) << bytes.ErrorMessage();
    EXPECT_NE(bytes.ErrorMessage().find(c.message), std::string::npos) << c.name << ": " << bytes.ErrorMessage();
  }
}

class NrbfWriteFile : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "nrbf-write-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Set only once the folder exists. If mkdtemp fails, folder stays empty and TearDown removes
    // nothing.
    folder = pattern;
  }
  void TearDown() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  // A file that cannot be opened gives an empty vector, which no comparison with a written stream
  // can match.
  std::vector<uint8_t> Contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path folder;
};

TEST_F(NrbfWriteFile, ReplacesTheFileWholeAndLeavesNothingElse) {
  std::filesystem::path path = folder / "Gearloft.Data";
  { std::ofstream(path) << "an older and much longer file that must not leave a tail behind"; }
  ASSERT_TRUE(Writer::WriteFile(GameDataGraph(7, 3, 250, true), path).Ok());
  EXPECT_EQ(Contents(path), DataFile("GameData.bin"));
  ASSERT_TRUE(Writer::WriteFile(GameDataGraph(1, 1, 1, false), path).Ok());
  EXPECT_EQ(Contents(path), Written(GameDataGraph(1, 1, 1, false)));
  std::size_t files = 0;
  // Counts every entry in the folder. Finding exactly one means that no temporary or backup file
  // stays behind after two writes.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(NrbfWriteFile, FailureNamesThePathAndKeepsTheOldFile) {
  // The parent folder does not exist, so the file cannot be created there.
  std::filesystem::path missing = folder / "no-such-folder" / "Gearloft.Data";
  Result<void> result = Writer::WriteFile(GameDataGraph(0, 0, 0, false), missing);
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.ErrorMessage().rfind(missing.string() + ": ", 0), 0u) << result.ErrorMessage();

  std::filesystem::path path = folder / "Gearloft.Data";
  ASSERT_TRUE(Writer::WriteFile(GameDataGraph(7, 3, 250, true), path).Ok());
  // Here the graph itself is refused, not the path, and the file from the write above must still
  // hold its old bytes.
  Result<void> refused = Writer::WriteFile(Graph(), path); // no root: nothing is written
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(Contents(path), DataFile("GameData.bin"));
}

} // namespace
} // namespace tq::nrbf
