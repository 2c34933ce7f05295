// Save files exchanged with the real .NET BinaryFormatter (mono) in both directions. The peer
// program, peer/Peer.cs, is compiled here with mcs into a fresh temporary folder, once as
// Assembly-CSharp.exe (the library name our writer uses) and once as OtherGame.exe.

#include "engine/io/Nrbf.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tq::nrbf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOtherLibrary = "OtherGame, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// ---- the game's mapping of GameData onto the graph, as its save code does it ----

struct SaveValues {
  int32_t activity = 0;
  int32_t unlock = 0;
  std::optional<int32_t> coins; // empty when m_PlayerData is null
  bool flag = false;
  bool operator==(const SaveValues&) const = default;
};

Graph ToGraph(const SaveValues& values, std::string library = std::string(kDefaultLibrary)) {
  Graph graph;
  ClassRecord game("GameData", library);
  game.Add("Activity", values.activity).Add("UnlockActivity", values.unlock);
  if (values.coins) {
    ClassRecord player("PlayerData", library);
    player.Add("PlayerCoins", *values.coins);
    game.Add("m_PlayerData", graph.Add(std::move(player)));
  } else {
    game.Add("m_PlayerData", Null{}, MemberType::Class("PlayerData", library));
  }
  game.Add("TaskGenerateFirstTime", values.flag);
  graph.SetRoot(graph.Add(std::move(game)));
  return graph;
}

Result<SaveValues> FromGraph(const Graph& graph) {
  Result<const ClassRecord*> game = graph.RootClass("GameData");
  if (!game) return Error{game.ErrorMessage()};
  Result<int32_t> activity = graph.Get<int32_t>(**game, "Activity");
  Result<int32_t> unlock = graph.Get<int32_t>(**game, "UnlockActivity");
  Result<bool> flag = graph.Get<bool>(**game, "TaskGenerateFirstTime");
  for (const std::string* failure : {&activity.ErrorMessage(), &unlock.ErrorMessage(), &flag.ErrorMessage()})
    if (!failure->empty()) return Error{*failure};
  SaveValues values{*activity, *unlock, std::nullopt, *flag};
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
  return "Activity=" + std::to_string(v.activity) + " UnlockActivity=" + std::to_string(v.unlock) +
         " PlayerCoins=" + (v.coins ? std::to_string(*v.coins) : "null") +
         " TaskGenerateFirstTime=" + (v.flag ? "true" : "false") + "\n";
}

const std::vector<SaveValues> kSaves = {
    {0, 0, 0, false},
    {7, 3, 250, true},
    {-1, INT32_MAX, INT32_MIN, true},
    {12, 11, 1000000, false},
};

// ---- running the peer ----

struct Finished {
  int exitCode = -1;
  std::string output; // standard output
  std::string errors; // standard error
};

std::optional<fs::path> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs a program without a shell, so no argument is ever interpreted.
Finished RunProgram(const std::vector<std::string>& argv, const fs::path& scratch) {
  Finished result;
  fs::path errorsFile = scratch / "stderr.txt";
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int errors = ::open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int pipeEnds[2];
  if (errors < 0 || ::pipe(pipeEnds) != 0) return result;
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(errors);
  ::close(pipeEnds[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.errors = Slurp(errorsFile);
  return result;
}

class NrbfInterop : public testing::Test {
protected:
  static void SetUpTestSuite() {
    s_problem.clear();
    std::string pattern = (fs::temp_directory_path() / "nrbf-interop-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      s_problem = "cannot create a temporary folder";
      return;
    }
    s_folder = pattern;
    std::optional<fs::path> mcs = FindOnPath("mcs");
    std::optional<fs::path> mono = FindOnPath("mono");
    if (!mcs) s_problem += "mcs (the C# compiler) is not on PATH: install the Debian package mono-mcs. ";
    if (!mono) s_problem += "mono is not on PATH: install the Debian package mono-runtime. ";
    if (!s_problem.empty()) return;
    s_mono = *mono;
    fs::path source = fs::path(TORQWAY_SOURCE_DIR) / "tests/engine/io/peer/Peer.cs";
    for (const char* name : {"Assembly-CSharp.exe", "OtherGame.exe"}) {
      Finished built =
          RunProgram({mcs->string(), "-nologo", "-out:" + (s_folder / name).string(), source.string()}, s_folder);
      if (built.exitCode != 0) {
        s_problem += std::string("mcs could not build ") + name + ": " + built.output + built.errors;
        return;
      }
    }
  }
  static void TearDownTestSuite() {
    if (!s_folder.empty()) fs::remove_all(s_folder);
    s_folder.clear();
  }
  void SetUp() override { ASSERT_TRUE(s_problem.empty()) << s_problem; }

  // Runs the peer compiled under `program` with the given arguments.
  static Finished Peer(const char* program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {s_mono.string(), (s_folder / program).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, s_folder);
  }
  static fs::path File(const std::string& name) { return s_folder / name; }
  static std::vector<uint8_t> Bytes(const fs::path& path) {
    std::string text = Slurp(path);
    return {text.begin(), text.end()};
  }

  static inline fs::path s_folder;
  static inline fs::path s_mono;
  static inline std::string s_problem;
};

constexpr const char* kGame = "Assembly-CSharp.exe";
constexpr const char* kOther = "OtherGame.exe";

TEST_F(NrbfInterop, OurSaveFilesLoadInBinaryFormatter) {
  for (const SaveValues& values : kSaves) {
    fs::path path = File("ours.dat");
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
  ASSERT_EQ(Peer(kOther, {"write", theirs.string(), "5", "9", "77", "true"}).exitCode, 0);
  Result<Graph> graph = Reader::ReadFile(theirs);
  ASSERT_TRUE(graph.Ok()) << graph.ErrorMessage();
  EXPECT_EQ(graph->RootClass().Value()->library, kOtherLibrary);
  EXPECT_EQ(FromGraph(*graph).Value(), values);
  EXPECT_EQ(Writer::Write(ToGraph(values, kOtherLibrary)).Value(), Bytes(theirs));

  fs::path ours = File("ours-other.dat");
  ASSERT_TRUE(Writer::WriteFile(ToGraph(values, kOtherLibrary), ours).Ok());
  EXPECT_EQ(Peer(kOther, {"read", ours.string()}).output, PeerLine(values));

  fs::path wrongLibrary = File("ours-default.dat");
  ASSERT_TRUE(Writer::WriteFile(ToGraph(values), wrongLibrary).Ok());
  Finished refused = Peer(kOther, {"read", wrongLibrary.string()});
  EXPECT_NE(refused.exitCode, 0) << "OtherGame.exe loaded a file naming Assembly-CSharp";
}

// Member types for a stream written without them, from a typed stream of the same program.
MemberTypeLookup TypesFrom(const Graph& typed) {
  std::map<std::string, std::vector<MemberType>> byClass;
  for (const auto& [id, object] : typed.Objects()) {
    if (const ClassRecord* record = std::get_if<ClassRecord>(&object)) {
      std::vector<MemberType>& types = byClass[record->className];
      types.clear();
      for (const Member& member : record->members) types.push_back(*member.type);
    }
  }
  return [byClass](const ClassRecord& record) -> std::optional<std::vector<MemberType>> {
    auto it = byClass.find(record.className);
    if (it == byClass.end()) return std::nullopt;
    return it->second;
  };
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
    options.memberTypes = TypesFrom(*typed);
    Result<Graph> untyped = Reader::ReadFile(untypedFile, options);
    ASSERT_TRUE(untyped.Ok()) << untyped.ErrorMessage();

    for (const auto& [graph, original] : {std::pair{&*typed, typedFile}, std::pair{&*untyped, untypedFile}}) {
      fs::path ours = File("sample-ours.dat");
      ASSERT_TRUE(Writer::WriteFile(*graph, ours).Ok());
      EXPECT_EQ(Bytes(ours), Bytes(original)) << program << " " << original;
      Finished check = Peer(program, {"check-sample", ours.string()});
      EXPECT_EQ(check.output, "sample ok\n") << program << " " << original << ": " << check.errors;
    }
  }
}

} // namespace
} // namespace tq::nrbf
