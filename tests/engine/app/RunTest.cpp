// Runs the torqway program itself: command line, check command, headless runs and signals.

#include "tests/support/WorldFixture.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct RunResult {
  // Stays -1 if the pipe cannot be opened, and is -1 again if the program does not exit normally.
  // A real exit status is 0 to 255, so the two cannot be confused.
  int exitCode = -1;
  std::string output; // stdout and stderr together
};

// The command goes through a shell, so `args` is split at spaces and nothing in it is quoted:
// paths passed here must hold no spaces or shell characters. popen captures only stdout, hence the
// redirection of stderr into it.
RunResult RunTorqway(const std::string& args) {
  const std::string command = std::string(TORQWAY_BINARY) + " " + args + " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) result.output.append(buffer.data(), n);
  // The output is read to its end first. pclose waits for the program, which could block for ever
  // on a full pipe that nobody drains.
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Lines(const std::string& text) { return "\n--- output ---\n" + text; }

TEST(CommandLine, BadFlagsAndValuesExitTwoWithOneLineReason) {
  for (const std::string& args :
       std::vector<std::string>{"--bogus", "--frames x", "--frames 0", "--dt -1", "--size 12by3", "--seed many",
                                "--screenshot a.png", "--headless --scene Nowhere --frames 1"}) {
    // A new data folder for each case keeps one run's files from influencing the next.
    tq::test::TempFolder data;
    const RunResult r = RunTorqway(args + " --data-dir " + data.Path().string());
    EXPECT_EQ(r.exitCode, 2) << args << Lines(r.output);
    // Counts newline characters, so the reason must end its line and nothing else may be printed,
    // on stdout or stderr.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << args << Lines(r.output);
  }
}

TEST(CommandLine, HelpListsTheFlagsAndExitsZero) {
  const RunResult r = RunTorqway("--help");
  EXPECT_EQ(r.exitCode, 0);
  for (const char* flag : {"--headless", "--frames", "--dt", "--scene", "--data-dir", "--seed", "--check", "--dump"})
    EXPECT_NE(r.output.find(flag), std::string::npos) << flag;
}

TEST(CheckCommand, ReportsEveryErrorWithFileAndPathAndExitsOne) {
  const std::string content = std::string(TORQWAY_TEST_DATA) + "/badbuild";
  const RunResult r = RunTorqway("--check --content " + content);
  EXPECT_EQ(r.exitCode, 1) << Lines(r.output);
  // Expected texts start with the path in the form given to --content, followed by a JSON pointer.
  // Its indices count from zero, so /objects/1 is the second object.
  const std::string bad = content + "/scenes/Bad.json: ";
  const std::string lamp = content + "/templates/Lamp.json: ";
  for (const std::string& expected :
       std::vector<std::string>{bad + "/objects/1/components/0/type: unknown component type 'Teleporter'",
                                bad + "/objects/2/components/0/Dealy: EventTimer has no field 'Dealy'",
                                bad + "/objects/3/components/0/Repeat: expected true or false, got a string",
                                bad + "/objects/4/components/0/OnElapsed/0/target: no object at 'Nowhere/Console'",
                                bad + "/objects/5/components/0/OnElapsed/0/op: LogMessage has no operation 'Shout'",
                                bad + "/objects/6/components/0/OnElapsed/0/arg: LogMessage.Write takes no int argument",
                                lamp + "/object/components/0/Delay: expected a number, got a string",
                                content + "/physics.json: /ignore/0/1: no layer is named 'Nobody'"})
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << Lines(r.output);
  // The template's error is reported once, not once per copy.
  EXPECT_EQ(r.output.find(lamp + "/object/components/0/Delay"), r.output.rfind(lamp + "/object/components/0/Delay"));
  // Six errors in Bad.json, one in the Lamp template and one in physics.json make eight. An
  // additional or repeated report would change this total.
  EXPECT_NE(r.output.find("checked 2 scenes and 1 templates: 8 errors"), std::string::npos) << Lines(r.output);
}

TEST(CheckCommand, ReportsBrokenClipsAvatarsAndControllersWithFileAndPath) {
  const std::string content = std::string(TORQWAY_TEST_DATA) + "/badanimation";
  const RunResult r = RunTorqway("--check --content " + content);
  EXPECT_EQ(r.exitCode, 1) << Lines(r.output);
  for (const std::string& expected : std::vector<std::string>{
           content + "/clips/Backwards.json: /curves/0/keys/1/t: key times must rise",
           content + "/avatars/Tailed.json: /bones/Tail: not a humanoid bone",
           content + "/controllers/Broken.json: /layers/0/states/0/clip: " + content + "/clips/Missing.json",
           content + "/controllers/NoExit.json: /layers/0/states/0/transitions/0: a transition needs conditions or an "
                     "exit time"})
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << Lines(r.output);
}

TEST(CheckCommand, CommittedContentHasNoErrors) {
  // No --content is given, so the content checked is the program's default.
  const RunResult r = RunTorqway("--check");
  EXPECT_EQ(r.exitCode, 0) << Lines(r.output);
}

TEST(HeadlessRun, RunsTheSampleSceneForTheGivenFramesAndExitsZero) {
  tq::test::TempFolder data;
  const RunResult r = RunTorqway("--headless --frames 120 --scene Sample --data-dir " + data.Path().string());
  EXPECT_EQ(r.exitCode, 0) << Lines(r.output);
  EXPECT_NE(r.output.find("Sample: the workshop opens"), std::string::npos) << Lines(r.output);
  EXPECT_NE(r.output.find("Sample: closing time"), std::string::npos) << Lines(r.output);
  // The file appears in the temporary folder, which shows that --data-dir decides where the
  // program keeps its data.
  EXPECT_TRUE(std::filesystem::exists(data.Path() / "device-id"));
}

TEST(HeadlessRun, FixedDeltaMakesRunsRepeatable) {
  // Separate folders, so the second run cannot pick up anything the first one saved. The whole
  // output is compared, so a log line with a folder path or the time of day in it would fail the
  // test.
  tq::test::TempFolder a, b;
  const RunResult first =
      RunTorqway("--headless --frames 90 --dt 0.02 --seed 7 --scene Sample --data-dir " + a.Path().string());
  const RunResult second =
      RunTorqway("--headless --frames 90 --dt 0.02 --seed 7 --scene Sample --data-dir " + b.Path().string());
  EXPECT_EQ(first.output, second.output);
}

TEST(HeadlessRun, DeviceIdStaysTheSameAcrossRuns) {
  tq::test::TempFolder data;
  const std::string args = "--headless --frames 1 --scene Sample --data-dir " + data.Path().string();
  ASSERT_EQ(RunTorqway(args).exitCode, 0);
  std::ifstream f1(data.Path() / "device-id");
  // Read before the second run starts, so a rewritten id would show as a difference.
  std::string id1((std::istreambuf_iterator<char>(f1)), {});
  ASSERT_EQ(RunTorqway(args).exitCode, 0);
  std::ifstream f2(data.Path() / "device-id");
  std::string id2((std::istreambuf_iterator<char>(f2)), {});
  // Two unreadable files would both give an empty text and compare equal, so the id must also have
  // content.
  EXPECT_FALSE(id1.empty());
  EXPECT_EQ(id1, id2);
}

TEST(HeadlessRun, TerminateSignalEndsAnEndlessRunCleanly) {
  tq::test::TempFolder data;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child must leave this block only through execl or _exit, otherwise it would go on running
  // the remaining tests as a second copy.
  if (pid == 0) {
    const std::string dir = data.Path().string();
    freopen("/dev/null", "w", stdout);
    execl(TORQWAY_BINARY, TORQWAY_BINARY, "--headless", "--scene", "Sample", "--data-dir", dir.c_str(), nullptr);
    // Reached only when execl fails. _exit skips the exit handlers and buffers copied from the
    // parent, and 127 is the shell's usual code for a command that cannot be run.
    _exit(127);
  }
  // Gives the program time to start and take charge of SIGTERM. A signal that came sooner would
  // end it by the default action and fail the checks below.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child is still running. An early exit would return
  // the pid instead.
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "an endless run ended by itself";
  kill(pid, SIGTERM);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // False for a process killed by a signal, so this shows that the program handled SIGTERM and
  // ended through a normal exit.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
