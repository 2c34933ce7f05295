// Save files exchanged with the real .NET BinaryFormatter (mono) in both directions. The peer
// program, peer/Peer.cs, is compiled with mcs into a fresh temporary folder (tests/support/Programs.h),
// once as Assembly-CSharp.exe (the library name our writer uses) and once as OtherGame.exe.

#include "engine/io/Nrbf.h"
#include "tests/support/Programs.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tq::nrbf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOtherLibrary = "OtherGame, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// ---- the game's mapping of GameData onto the graph, as its save code does it ----

struct SaveValues {
  // The values of one save in plain form, so that a graph, a line of peer output and an expected
  // result can be compared.
  int32_t activity = 0;
  int32_t unlock = 0;
  std::optional<int32_t> coins; // empty when m_PlayerData is null
  bool flag = false;
  bool operator==(const SaveValues&) const = default;
};

// Builds the graph the peer would build for the same values. The tests compare written bytes with
// the peer's, and the format stores members in order, so the order of the Add calls matters. The
// library name goes into both classes; the default is the one the peer's Assembly-CSharp.exe can
// resolve.
Graph ToGraph(const SaveValues& values, std::string library = std::string(kDefaultLibrary)) {
  Graph graph;
  ClassRecord game("GameData", library);
  game.Add("Activity", values.activity).Add("UnlockActivity", values.unlock);
  if (values.coins) {
    ClassRecord player("PlayerData", library);
    player.Add("PlayerCoins", *values.coins);
    game.Add("m_PlayerData", graph.Add(std::move(player)));
  } else {
    // The null must still declare its class and library, because the record describes each
    // member's type even when there is no object.
    game.Add("m_PlayerData", Null{}, MemberType::Class("PlayerData", library));
  }
  game.Add("TaskGenerateFirstTime", values.flag);
  graph.SetRoot(graph.Add(std::move(game)));
  return graph;
}

// The reverse of ToGraph: checks the root's class, reads each member with its exact type, and
// returns the first error it meets instead of partly filled values.
Result<SaveValues> FromGraph(const Graph& graph) {
  Result<const ClassRecord*> game = graph.RootClass("GameData");
  if (!game) return Error{game.ErrorMessage()};
  Result<int32_t> activity = graph.Get<int32_t>(**game, "Activity");
  Result<int32_t> unlock = graph.Get<int32_t>(**game, "UnlockActivity");
  Result<bool> flag = graph.Get<bool>(**game, "TaskGenerateFirstTime");
  // Relies on a successful Result having an empty error message. The pointers stay valid because
  // the three Results are named variables that outlive the loop.
  for (const std::string* failure : {&activity.ErrorMessage(), &unlock.ErrorMessage(), &flag.ErrorMessage()})
    if (!failure->empty()) return Error{*failure};
  SaveValues values{*activity, *unlock, std::nullopt, *flag};
  // Looks at the raw value first, because GetClass reports a null reference as an error, while
  // here null is a valid save without player data.
  Result<const Value*> player = graph.GetValue(**game, "m_PlayerData");
  if (!player) return Error{player.ErrorMessage()};
  if (!(*player)->IsNull()) {
    Result<const ClassRecord*> record = graph.GetClass(**game, "m_PlayerData", "PlayerData");
    if (!record) return Error{record.ErrorMessage()};
    Result<int32_t> coins = graph.Get<int32_t>(**record, "PlayerCoins");
    if (!coins) return Error{coins.ErrorMessage()};
    values.coins = *coins;
  }
  return values;
}

// The peer's "read" line for these values.
std::string PeerLine(const SaveValues& v) {
  // The line must match the peer's output to the character, including the final newline. {7, 3,
  // 250, true} gives "Activity=7 UnlockActivity=3 PlayerCoins=250 TaskGenerateFirstTime=true".
  return "Activity=" + std::to_string(v.activity) + " UnlockActivity=" + std::to_string(v.unlock) +
         " PlayerCoins=" + (v.coins ? std::to_string(*v.coins) : "null") +
         " TaskGenerateFirstTime=" + (v.flag ? "true" : "false") + "\n";
}

// Covers zeros, negative numbers and both ends of int32_t. Coins must be set in every entry,
// because the test that lets the peer write these saves dereferences them; saves without player
// data have a test of their own.
const std::vector<SaveValues> kSaves = {
    {0, 0, 0, false},
    {7, 3, 250, true},
    {-1, INT32_MAX, INT32_MIN, true},
    {12, 11, 1000000, false},
};

// ---- running the peer ----

using tq::test::Finished;
using tq::test::MonoPeer;

class NrbfInterop : public testing::Test {
protected:
  // A peer that could not be prepared makes the tests fail with its problem text; they are not
  // skipped.
  void SetUp() override { ASSERT_TRUE(MonoPeer::Get().Problem().empty()) << MonoPeer::Get().Problem(); }
  void TearDown() override {
    // A name used several times in a loop is listed several times. Removing a file that is already
    // gone is not an error for fs::remove, so the repeats do no harm.
    for (const fs::path& f : m_files) fs::remove(f);
  }

  // Runs the peer compiled under `program` with the given arguments.
  static Finished Peer(const char* program, const std::vector<std::string>& args) {
    return MonoPeer::Get().Run(program, args);
  }
  // Only names a path in the peer's folder and notes it for TearDown; it creates nothing. The path
  // is returned by value, so it stays valid when m_files grows and moves its elements.
  fs::path File(const std::string& name) { return m_files.emplace_back(MonoPeer::Get().Folder() / name); }
  static std::vector<uint8_t> Bytes(const fs::path& path) {
    std::string text = tq::test::Slurp(path);
    return {text.begin(), text.end()};
  }

private:
  std::vector<fs::path> m_files;
};

constexpr const char* kGame = "Assembly-CSharp.exe";
constexpr const char* kOther = "OtherGame.exe";

TEST_F(NrbfInterop, OurSaveFilesLoadInBinaryFormatter) {
  for (const SaveValues& values : kSaves) {
    fs::path path = File("ours.dat");
    // Each round overwrites the file of the round before.
    ASSERT_TRUE(Writer::WriteFile(ToGraph(values), path).Ok());
    Finished read = Peer(kGame, {"read", path.string()});
    EXPECT_EQ(read.exitCode, 0) << read.errors;
    EXPECT_EQ(read.output, PeerLine(values));
  }
}

TEST_F(NrbfInterop, BinaryFormatterSaveFilesReadBackAndMatchOurBytes) {
  for (const SaveValues& values : kSaves) {
    fs::path path = File("theirs.dat");
    Finished wrote =
        Peer(kGame, {"write", path.string(), std::to_string(values.activity), std::to_string(values.unlock),
                     std::to_string(*values.coins), values.flag ? "true" : "false"});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.errors;
    Result<Graph> graph = Reader::ReadFile(path);
    ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
    Result<SaveValues> read = FromGraph(*graph);
    ASSERT_TRUE(read.Ok()) << read.ErrorMessage();
    EXPECT_EQ(*read, values) << PeerLine(values);
    // Written from a graph built afresh from the values, not from the one just read, so this tests
    // ToGraph and the writer together. Equal bytes are a stronger check than a file that merely
    // loads.
    EXPECT_EQ(Writer::Write(ToGraph(values)).Value(), Bytes(path)) << PeerLine(values);
  }
}

TEST_F(NrbfInterop, NullPlayerDataBothWays) {
  SaveValues empty{0, 0, std::nullopt, false};
  fs::path theirs = File("theirs-null.dat");
  ASSERT_EQ(Peer(kGame, {"write-null-player", theirs.string()}).exitCode, 0);
  Result<Graph> graph = Reader::ReadFile(theirs);
  ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
  EXPECT_EQ(FromGraph(*graph).Value(), empty);
  // Byte equality here also depends on the class declared for the null member.
  EXPECT_EQ(Writer::Write(ToGraph(empty)).Value(), Bytes(theirs));

  fs::path ours = File("ours-null.dat");
  ASSERT_TRUE(Writer::WriteFile(ToGraph(empty), ours).Ok());
  EXPECT_EQ(Peer(kGame, {"read", ours.string()}).output, PeerLine(empty));
}

// The library name is whatever the writing program's assembly is called; ids and lengths
// shift with it. BinaryFormatter resolves the library by name, so it must be right.
TEST_F(NrbfInterop, OtherLibraryNames) {
  SaveValues values{5, 9, 77, true};
  fs::path theirs = File("other.dat");
  // The arguments repeat the fields of values above and have to change with them.
  ASSERT_EQ(Peer(kOther, {"write", theirs.string(), "5", "9", "77", "true"}).exitCode, 0);
  Result<Graph> graph = Reader::ReadFile(theirs);
  ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
  EXPECT_EQ(graph->RootClass().Value()->library, kOtherLibrary);
  EXPECT_EQ(FromGraph(*graph).Value(), values);
  // The library name has to be passed on: with the default name the bytes would differ from the
  // peer's.
  EXPECT_EQ(Writer::Write(ToGraph(values, kOtherLibrary)).Value(), Bytes(theirs));

  fs::path ours = File("ours-other.dat");
  ASSERT_TRUE(Writer::WriteFile(ToGraph(values, kOtherLibrary), ours).Ok());
  EXPECT_EQ(Peer(kOther, {"read", ours.string()}).output, PeerLine(values));

  // The counter-test: the same values under the default library name, which the OtherGame.exe peer
  // has to reject.
  fs::path wrongLibrary = File("ours-default.dat");
  ASSERT_TRUE(Writer::WriteFile(ToGraph(values), wrongLibrary).Ok());
  Finished refused = Peer(kOther, {"read", wrongLibrary.string()});
  EXPECT_NE(refused.exitCode, 0) << "OtherGame.exe loaded a file naming Assembly-CSharp";
}

// The sample graph uses every record kind; what we read and write again must be .NET's bytes
// and must load in BinaryFormatter as the same objects.
TEST_F(NrbfInterop, SampleGraphsRoundTripThroughUs) {
  for (const char* program : {kGame, kOther}) {
    fs::path typedFile = File("sample-typed.dat");
    fs::path untypedFile = File("sample-untyped.dat");
    ASSERT_EQ(Peer(program, {"sample", typedFile.string(), "typed"}).exitCode, 0) << program;
    ASSERT_EQ(Peer(program, {"sample", untypedFile.string(), "untyped"}).exitCode, 0) << program;
    Result<Graph> typed = Reader::ReadFile(typedFile);
    ASSERT_TRUE(typed.Ok()) << typed.ErrorMessage();
    ReadOptions options;
    // The untyped sample is read with member types collected from the typed one, so the typed file
    // has to be read first.
    options.memberTypes = Reader::MemberTypesFrom(*typed);
    Result<Graph> untyped = Reader::ReadFile(untypedFile, options);
    ASSERT_TRUE(untyped.Ok()) << untyped.ErrorMessage();

    // Both graphs go through the same steps: write, compare with the peer's original, then let the
    // peer check the objects. The pairs hold pointers, which avoids copying the graphs; typed and
    // untyped outlive the loop.
    for (const auto& [graph, original] : {std::pair{&*typed, typedFile}, std::pair{&*untyped, untypedFile}}) {
      fs::path ours = File("sample-ours.dat");
      ASSERT_TRUE(Writer::WriteFile(*graph, ours).Ok());
      EXPECT_EQ(Bytes(ours), Bytes(original)) << program << " " << original;
      // Equal bytes already imply a loadable file; this check still tells whether the peer accepts
      // ours when the comparison above fails, since EXPECT lets the test go on.
      Finished check = Peer(program, {"check-sample", ours.string()});
      EXPECT_EQ(check.output, "sample ok\n") << program << " " << original << ": " << check.errors;
    }
  }
}

} // namespace
} // namespace tq::nrbf
