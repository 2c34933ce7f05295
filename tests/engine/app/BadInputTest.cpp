// Bad files of every kind through the real program: each gives a clear error naming the file and
// the JSON path (or is handled without losing anything), and none aborts the game.

#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Creates missing parent folders first, so a case can name a path in a folder that does not exist
// yet. An existing file is replaced, which lets a case overwrite a good one. The stream is a
// temporary, so it is flushed and closed by the end of the statement and the program started later
// reads the whole text.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A content folder with one good scene and one template; each case spoils one file of it.
struct Folders {
  // The scratch folder is the parent of the other two, so a file written straight into it, such as
  // an input script, is neither content nor saved data.
  fs::path content, data, scratch;
};

struct BadFileCase {
  const char* name;
  std::function<void(const Folders&)> spoil;
  std::vector<std::string> args; // "{content}", "{data}" and "{scratch}" are replaced
  int exitCode;
  // Matched as a plain substring, not as a pattern.
  std::string expected; // in the output or the errors; "{content}" etc. replaced
};

// Fills in the placeholders, so "{content}/build.json" becomes the real path of that file in this
// test's temporary folder. Each search starts again from the front of the text, so a path put in
// must not contain its own placeholder, or the loop would not end.
std::string Expand(std::string text, const Folders& s) {
  for (const auto& [key, value] :
       {std::pair<std::string, fs::path>{"{content}", s.content}, {"{data}", s.data}, {"{scratch}", s.scratch}})
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value.string());
  return text;
}

class BadFileTest : public ::testing::TestWithParam<BadFileCase> {};

// Each case gets its own temporary folder, so nothing one case spoils reaches another. The exit
// code is compared exactly, so a crash cannot pass for a reported error.
TEST_P(BadFileTest, GivesAClearErrorAndNeverAborts) {
  tq::test::TempFolder folder;
  Folders s{folder.Path() / "content", folder.Path() / "data", folder.Path()};
  Write(s.content / "build.json", R"({"scenes": ["Start"]})");
  Write(s.content / "scenes/Start.json", R"({"name": "Start", "objects": [{"name": "Lamp", "template": "Lamp"}]})");
  Write(s.content / "templates/Lamp.json", R"({"name": "Lamp", "object": {"name": "Lamp", "layer": 3}})");
  fs::create_directories(s.data);
  // Must come after the good files are written and before the program starts: most cases overwrite
  // one of those files, and the rest of the folder has to stay valid so that the error can come
  // only from the spoiled one.
  GetParam().spoil(s);

  std::vector<std::string> argv{TORQWAY_BINARY};
  for (const std::string& a : GetParam().args) argv.push_back(Expand(a, s));
  const tq::test::Finished run = tq::test::RunProgram(argv, s.scratch);
  // Both streams are joined, so a case does not depend on which of them carries the message.
  const std::string all = run.output + run.errors;
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << all;
  const std::string expected = Expand(GetParam().expected, s);
  EXPECT_NE(all.find(expected), std::string::npos) << "expected: " << expected << "\n--- got ---\n" << all;
}

// The placeholders stay unexpanded here because the folders exist only once a test is running; the
// test body expands each argument.
const std::vector<std::string> kRun = {"--headless", "--frames", "2", "--content", "{content}", "--data-dir", "{data}"};
const std::vector<std::string> kCheck = {"--check", "--content", "{content}"};

// Takes the list by value, so the shared constant is left as it was: adding an option and its
// value to the seven arguments of kRun gives a new list of nine.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Expected exit codes follow the kind of file: 0 where the run carries on, 2 for an unreadable
// input script, 1 for bad content. The number 1e400 is well-formed JSON but beyond the largest
// double, about 1.8e308. The last argument turns each case's name into the test's name, so names
// must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(
        BadFileCase{"PrefsEntryBeyondADouble",
                    [](const Folders& s) {
                      // A good entry sits beside the bad one, and the expected message names only
                      // "v".
                      Write(s.data / "prefs.json", R"({"format": "torqway-preferences", "version": 1, "values": )"
                                                   R"({"coins": {"int": 5}, "v": {"float": 1e400}}})");
                    },
                    kRun, 0, "\"v\" (is null or a number too large to read)"},
        BadFileCase{"PrefsVersionBeyondADouble",
                    [](const Folders& s) {
                      Write(s.data / "prefs.json",
                            R"({"format": "torqway-preferences", "version": 1e400, "values": {}})");
                    },
                    kRun, 0, "{data}/prefs.json' has no integer \"version\"; it was moved aside"},
        BadFileCase{"InputScriptFrameBeyondADouble",
                    [](const Folders& s) { Write(s.scratch / "input.json", R"([{"frame": 1e400, "key": "Space"}])"); },
                    With(kRun, {"--input", "{scratch}/input.json"}), 2,
                    "{scratch}/input.json: /0/frame: not valid JSON at byte"},
        BadFileCase{"InputScriptHugeDrag",
                    [](const Folders& s) {
                      // The drag asks for 100000000 frames while the run is given two, and a
                      // normal exit is still expected.
                      Write(s.scratch / "input.json",
                            R"([{"frame": 1, "drag": {"from": [0, 0], "to": [9, 9], "frames": 100000000}}])");
                    },
                    With(kRun, {"--input", "{scratch}/input.json"}), 0, ""},
        BadFileCase{"SceneNumberBeyondADouble",
                    [](const Folders& s) {
                      Write(s.content / "scenes/Start.json",
                            R"({"name": "Start", "objects": [{"name": "A", "layer": -1e400}]})");
                    },
                    kCheck, 1, "{content}/scenes/Start.json: /objects/0/layer: not valid JSON at byte"},
        BadFileCase{
            "SceneNumberBeyondADoubleInARun",
            [](const Folders& s) { Write(s.content / "scenes/Start.json", R"({"objects": [{"name": 1e400}]})"); }, kRun,
            1, "{content}/scenes/Start.json: /objects/0/name: not valid JSON"},
        BadFileCase{
            "TemplateNumberBeyondADouble",
            [](const Folders& s) { Write(s.content / "templates/Lamp.json", R"({"object": {"layer": 1e400}})"); },
            kCheck, 1, "{content}/templates/Lamp.json: /object/layer: not valid JSON"},
        BadFileCase{"TemplateNameWithATypeError",
                    [](const Folders& s) { Write(s.content / "templates/Lamp.json", R"({"object": {"name": 7}})"); },
                    kCheck, 1, "{content}/templates/Lamp.json: /name: "},
        BadFileCase{"TemplateNameTooLongForAFile",
                    [](const Folders& s) {
                      // 300 characters exceed the 255-byte limit on a file name that is usual on
                      // Linux, so the system itself refuses the path, and the expected text is the
                      // system's own message.
                      Write(s.content / "scenes/Start.json",
                            R"({"objects": [{"template": ")" + std::string(300, 'x') + R"("}]})");
                    },
                    kCheck, 1, "File name too long"},
        BadFileCase{"TemplatesFolderCannotBeListed",
                    [](const Folders& s) {
                      // The real folder has to go first, since a link cannot be created over an
                      // existing path. The link then points to itself, so the name is present but
                      // can never be resolved to a folder.
                      fs::remove_all(s.content / "templates");
                      fs::create_symlink(s.content / "templates", s.content / "templates");
                    },
                    kCheck, 1, "{content}/templates: the templates cannot be listed"},
        BadFileCase{"BuildListBeyondADouble",
                    [](const Folders& s) { Write(s.content / "build.json", R"({"scenes": ["Start"], "v": 1e400})"); },
                    kRun, 1, "{content}/build.json: /v: not valid JSON"},
        BadFileCase{"BuildListBeyondADoubleChecked",
                    [](const Folders& s) { Write(s.content / "build.json", R"({"scenes": [1e400]})"); }, kCheck, 1,
                    "{content}/build.json: /scenes/0: not valid JSON"},
        BadFileCase{"EmptyBuildChecked", [](const Folders& s) { Write(s.content / "build.json", R"({"scenes": []})"); },
                    kCheck, 1, "{content}/build.json: /scenes: the build lists no scenes"},
        BadFileCase{"EmptyBuildRun", [](const Folders& s) { Write(s.content / "build.json", R"({"scenes": []})"); },
                    kRun, 1, "{content}/build.json: /scenes: the build lists no scenes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Number parsers such as strtod accept "nan", and every ordered comparison with it is false, so a
// simple range check can let it through. Both signs are tried for that reason.
TEST(CommandLine, NanFrameDeltaAndEmptyFolderNamesAreRefused) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--dt", "nan"}, {"--dt", "-nan"}, {"--data-dir", ""}, {"--content", ""}}) {
    tq::test::TempFolder scratch;
    std::vector<std::string> argv{TORQWAY_BINARY, "--headless", "--frames", "1"};
    argv.insert(argv.end(), args.begin(), args.end());
    const tq::test::Finished run = tq::test::RunProgram(argv, scratch.Path());
    EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args[1] << run.errors;
    // The message must name the offending option, and here it has to be in the error stream, not
    // just in the normal output.
    EXPECT_NE(run.errors.find(args[0]), std::string::npos) << run.errors;
  }
}

} // namespace
