// The built program on the shipped level: a headless run starts the first mission and writes the
// save file, and a scripted skip then next moves on to the second mission through the real
// pointer and UI path.

#include "tests/support/WorldFixture.h"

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

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Finished {
  int exitCode = -1;
  std::string output;
  std::string errors;
};

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with `args`, standard output and error captured through files in `scratch`.
Finished Torqway(const std::vector<std::string>& args, const fs::path& scratch) {
  std::vector<std::string> argv{TORQWAY_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  const fs::path out = scratch / "stdout.txt";
  const fs::path err = scratch / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  Finished run;
  if (posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.output = Slurp(out);
  run.errors = Slurp(err);
  return run;
}

int Lines(const std::string& text, const std::string& line) {
  int n = 0;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) n += l == line;
  return n;
}

class PlaythroughTest : public ::testing::Test {
protected:
  Finished Play(std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless", "--scene", "Garage",     "--frames",          "700",
                                  "--seed",     "7",       "--data-dir", data.Path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Torqway(args, scratch.Path());
  }
  int PrefInt(const std::string& key) {
    const Finished prefs = Torqway({"--print-prefs", "--data-dir", data.Path().string()}, scratch.Path());
    const auto doc = nlohmann::json::parse(prefs.output);
    if (!doc.contains("values") || !doc["values"].contains(key)) return 0;
    return doc["values"][key]["int"].get<int>();
  }

  tq::test::TempFolder data;
  tq::test::TempFolder scratch;
};

TEST_F(PlaythroughTest, AHeadlessRunStartsTheFirstMissionAndWritesTheDefaultSave) {
  const Finished run = Play({});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_GE(Lines(run.output, "FirstDay Activity Start"), 1) << run.output;
  EXPECT_EQ(Lines(run.output, "Default"), 1);
  EXPECT_TRUE(fs::exists(data.Path() / "Gearloft.Data"));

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
  EXPECT_EQ(PrefInt("Activity"), 1);
  EXPECT_EQ(PrefInt("Unlock_level"), 1);
  EXPECT_EQ(PrefInt("coins"), 100);
}

TEST_F(PlaythroughTest, TheNextRunResumesFromTheSavedMission) {
  ASSERT_EQ(Play({"--input", std::string(TORQWAY_TEST_DATA) + "/skip_then_next.json"}).exitCode, 0);
  const Finished again = Play({});
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  EXPECT_GE(Lines(again.output, "OilChange Activity Start"), 1) << again.output;
  EXPECT_EQ(Lines(again.output, "FirstDay Activity Start"), 0);
  EXPECT_EQ(Lines(again.output, "Load From file"), 1);
}

} // namespace
