// The built program on the shipped level: a headless run starts the first mission and writes the
// save file, and a scripted skip then next moves on to the second mission through the real
// pointer and UI path.

#include "tests/support/WorldFixture.h"

#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX has programs declare this themselves. It is handed to posix_spawn below, so the started
// program gets the test process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// How one run of the program ended. The exit code stays -1 when the program could not be started
// at all, so a check for 0 fails in that case too.
struct Finished {
  int exitCode = -1;
  std::string output;
  std::string errors;
};

// Reads in binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with `args`, standard output and error captured through files in `scratch`.
Finished Torqway(const std::vector<std::string>& args, const fs::path& scratch) {
  // The strings must all be in place before the loop below takes pointers into them: growing the
  // vector afterwards could move them and leave those pointers dangling.
  std::vector<std::string> argv{TORQWAY_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  // The argument array has to end with a null pointer, which is how posix_spawn finds its length.
  raw.push_back(nullptr);
  const fs::path out = scratch / "stdout.txt";
  const fs::path err = scratch / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child opens these files itself before the program starts. O_TRUNC matters because the
  // tests run the program several times with one scratch folder, and a shorter output must not
  // keep the tail of the one before.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  Finished run;
  // The binary is started by its path, with no search of PATH. A non-zero result means there is no
  // child to wait for, so the exit code is left at -1.
  if (posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit gives its own code. Death by a signal gives 128 plus the signal number, as
    // shells report it: signal 11 becomes 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Read after waitpid has returned, when the child has ended and its output is complete.
  run.output = Slurp(out);
  run.errors = Slurp(err);
  return run;
}

// Counts lines equal to the whole of `line`, not lines containing it, so extra text before or
// after it on the line prevents a match.
int Lines(const std::string& text, const std::string& line) {
  int n = 0;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) n += l == line;
  return n;
}

class PlaythroughTest : public ::testing::Test {
protected:
  // Runs the shipped level with a fixed seed, so runs are comparable. `extra` goes after the
  // common arguments. The data folder belongs to the fixture, so a second Play in one test starts
  // from what the first one saved.
  Finished Play(std::vector<std::string> extra, const std::string& frames = "700") {
    std::vector<std::string> args{"--headless", "--scene", "Garage",     "--frames",          frames,
                                  "--seed",     "7",       "--data-dir", data.Path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Torqway(args, scratch.Path());
  }
  // Asks the program itself for the preferences in a separate run, so the value has been through
  // the disk. A missing key gives 0, which a caller cannot tell from a stored 0. Output that is
  // not JSON makes parse throw, and the test fails.
  int PrefInt(const std::string& key) {
    const Finished prefs = Torqway({"--print-prefs", "--data-dir", data.Path().string()}, scratch.Path());
    const auto doc = nlohmann::json::parse(prefs.output);
    if (!doc.contains("values") || !doc["values"].contains(key)) return 0;
    return doc["values"][key]["int"].get<int>();
  }

  // The program's own files are kept apart from the captured output, dumps and recordings in
  // `scratch`. GoogleTest builds a new fixture for each test, so no save passes from one test to
  // another.
  tq::test::TempFolder data;
  tq::test::TempFolder scratch;
};

TEST_F(PlaythroughTest, AHeadlessRunStartsTheFirstMissionAndWritesTheDefaultSave) {
  const Finished run = Play({});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_GE(Lines(run.output, "FirstDay Activity Start"), 1) << run.output;
  EXPECT_EQ(Lines(run.output, "Default"), 1);
  EXPECT_TRUE(fs::exists(data.Path() / "Gearloft.Data"));

  // A second process reads the save back, so the checks below see what reached the file and not
  // what the first run held in memory.
  const Finished save = Torqway({"--print-save", "--data-dir", data.Path().string()}, scratch.Path());
  ASSERT_EQ(save.exitCode, 0) << save.errors;
  const auto record = nlohmann::json::parse(save.output);
  EXPECT_EQ(record["Activity"], 0);
  EXPECT_EQ(record["UnlockActivity"], 0);
  EXPECT_EQ(record["m_PlayerData"]["PlayerCoins"], 0);
  EXPECT_EQ(record["TaskGenerateFirstTime"], false);
}

TEST_F(PlaythroughTest, SkipThenNextPlaysTheSecondMissionAfterTheReload) {
  const Finished run = Play({"--input", std::string(TORQWAY_TEST_DATA) + "/skip_then_next.json"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_GE(Lines(run.output, "FirstDay Skip"), 1) << run.output;
  EXPECT_GE(Lines(run.output, "OilChange Activity Start"), 1) << run.output << run.errors;
  EXPECT_EQ(run.errors.find("error"), std::string::npos) << run.errors;
  // Activities count from 0, so 1 is the second mission. PrefInt gives 0 for a missing key, so
  // these non-zero expectations also show that the keys were written.
  EXPECT_EQ(PrefInt("Activity"), 1);
  EXPECT_EQ(PrefInt("Unlock_level"), 1);
  EXPECT_EQ(PrefInt("coins"), 100);
}

// The first Play leaves its save in the shared data folder. The second has no input file, so it
// can reach OilChange only through that save, and the count of 0 for FirstDay shows it did not
// begin again from the first mission.
TEST_F(PlaythroughTest, TheNextRunResumesFromTheSavedMission) {
  ASSERT_EQ(Play({"--input", std::string(TORQWAY_TEST_DATA) + "/skip_then_next.json"}).exitCode, 0);
  const Finished again = Play({});
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  EXPECT_GE(Lines(again.output, "OilChange Activity Start"), 1) << again.output;
  EXPECT_EQ(Lines(again.output, "FirstDay Activity Start"), 0);
  EXPECT_EQ(Lines(again.output, "Load From file"), 1);
}

// Finds an object of the dump by its path.
const nlohmann::json* Dumped(const nlohmann::json& dump, const std::string& path) {
  // The first match wins if a path occurs twice. The result points into `dump`, so the caller must
  // keep the parsed document alive while using it.
  for (const auto& scene : dump["scenes"])
    for (const auto& object : scene["objects"])
      if (object["path"] == path) return &object;
  return nullptr;
}

// Straight-line distance between two dumped positions: (0, 0, 0) and (1, 2, 2) sum to 1 + 4 + 4 =
// 9, which gives 3.
float Distance(const nlohmann::json& a, const nlohmann::json& b) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = a["position"][i].get<float>() - b["position"][i].get<float>();
    sum += d * d;
  }
  return std::sqrt(sum);
}

TEST_F(PlaythroughTest, AScriptedWalkTakesTheWrenchAndKneelsAtTheWheelWithItInHand) {
  const fs::path dump = scratch.Path() / "dump.json";
  const Finished run =
      Play({"--input", std::string(TORQWAY_TEST_DATA) + "/walk_to_wheel.json", "--dump", dump.string()}, "1040");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // Leaving off the first letter catches both "Error" and "error" with one case-sensitive search.
  EXPECT_EQ(run.errors.find("rror"), std::string::npos) << run.errors;
  std::ifstream in(dump);
  const auto doc = nlohmann::json::parse(in);
  const nlohmann::json* player = Dumped(doc, "Player");
  ASSERT_NE(player, nullptr);
  // Pinned by the wheel step's action trigger at the kneeling spot beside the front-left wheel,
  // facing it.
  EXPECT_NEAR((*player)["position"][0].get<float>(), -1.5f, 0.02f);
  EXPECT_NEAR((*player)["position"][1].get<float>(), 0.0f, 0.02f);
  EXPECT_NEAR((*player)["position"][2].get<float>(), 2.05f, 0.02f);
  EXPECT_NEAR((*player)["rotation"][1].get<float>(), 90.0f, 0.5f);
  const nlohmann::json* walk = Dumped(doc, "Activities/FirstDay/Steps/Walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_FALSE((*walk)["activeSelf"].get<bool>()) << "the wrench was taken, the marker step is over";
  const nlohmann::json* job = Dumped(doc, "CustomerCar/TyreJobFL");
  ASSERT_NE(job, nullptr);
  EXPECT_TRUE((*job)["activeSelf"].get<bool>()) << "the wheel's job was switched on";
  // The hand IK pulls the right hand to the wheel and the wrench follows the hand there.
  const nlohmann::json* wrench = Dumped(doc, "Activities/FirstDay/Steps/ToolStand/Wrench");
  const nlohmann::json* target = Dumped(doc, "Activities/FirstDay/Steps/Wheel/Hands/Right");
  const nlohmann::json* stand = Dumped(doc, "Activities/FirstDay/Steps/ToolStand");
  // Stops the test on a missing object, because the distances below dereference all three
  // pointers.
  ASSERT_TRUE(wrench && target && stand);
  // The two distances work as a pair: near the hand target, and more than 1 unit from the stand,
  // so a wrench that never left its place fails.
  EXPECT_LT(Distance(*wrench, *target), 0.15f);
  EXPECT_GT(Distance(*wrench, *stand), 1.0f) << "off the stand";
}

// Records a 420-frame scripted run, replays the recording in a second process and compares the
// dumps both leave at their end.
TEST_F(PlaythroughTest, ARecordedSessionReplaysHeadlessToTheSameEnd) {
  const fs::path recording = scratch.Path() / "recording.json";
  const fs::path first = scratch.Path() / "first.json";
  const fs::path second = scratch.Path() / "second.json";
  const Finished recorded = Play({"--input", std::string(TORQWAY_TEST_DATA) + "/walk_to_wheel.json", "--record",
                                  recording.string(), "--dump", first.string()},
                                 "420");
  ASSERT_EQ(recorded.exitCode, 0) << recorded.errors;
  ASSERT_TRUE(fs::exists(recording));
  // The replay takes seed, frame delta and length from the recording, in a fresh data folder.
  tq::test::TempFolder other;
  // An empty data folder is needed because the recorded run has already written to its own, and a
  // save found there could change how the replay starts.
  const Finished replayed = Torqway({"--headless", "--scene", "Garage", "--data-dir", other.Path().string(), "--input",
                                     recording.string(), "--dump", second.string()},
                                    scratch.Path());
  ASSERT_EQ(replayed.exitCode, 0) << replayed.errors;
  std::ifstream a(first), b(second);
  const auto one = nlohmann::json::parse(a), two = nlohmann::json::parse(b);
  // Checked first because poses taken at different frames would not be comparable.
  EXPECT_EQ(one["frame"], two["frame"]);
  for (const char* path : {"Player", "CameraRig/Orbit", "Activities/FirstDay/Steps/Walk/WheelSpot"}) {
    const nlohmann::json* x = Dumped(one, path);
    const nlohmann::json* y = Dumped(two, path);
    ASSERT_TRUE(x && y) << path;
    // The JSON values are compared exactly, with no tolerance, so even a small drift between
    // session and replay fails here.
    EXPECT_EQ((*x)["position"], (*y)["position"]) << path;
    EXPECT_EQ((*x)["rotation"], (*y)["rotation"]) << path;
    EXPECT_EQ((*x)["activeSelf"], (*y)["activeSelf"]) << path;
  }
}

} // namespace
