// A process killed in the middle of writing must leave the old or the new file, never a torn one.

#include "engine/core/Log.h"
#include "engine/io/PreferenceStore.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tq {
namespace {

namespace fs = std::filesystem;

// Large enough that serialising, writing and syncing take several milliseconds, and within the
// store's file size limit.
constexpr std::size_t kBlobSize = 900u << 10;
constexpr int kRounds = 12;

// Child: rewrites the file forever with a blob of one letter and that letter's index as marker,
// reporting on `ready` once the first write is complete. Never returns.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int ready) {
  Log::SetConsoleEnabled(false);
  PreferenceStore store(file);
  if (!store.Load()) ::_exit(2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
    const int letter = i % 26;
    store.SetString("blob", std::string(kBlobSize, static_cast<char>('a' + letter)));
    store.SetInt("marker", letter);
    if (!store.Flush()) ::_exit(3);
    if (i == 0 && ::write(ready, "x", 1) != 1) ::_exit(4);
  }
  ::_exit(0);
}

TEST(PreferenceCrashTest, KilledWriterLeavesAWholeFile) {
  std::string pattern = (fs::temp_directory_path() / "torqway-prefs-crash-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  struct Cleanup {
    fs::path folder;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } cleanup{folder};
  const fs::path file = folder / "prefs.json";
  {
    PreferenceStore store(file);
    ASSERT_TRUE(store.Load().Ok());
    store.SetString("blob", "initial");
    store.SetInt("marker", -1);
    ASSERT_TRUE(store.Flush().Ok());
  }

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 40000);
  for (int round = 0; round < kRounds; ++round) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      try {
        WriteUntilKilled(file, pipeEnds[1]);
      } catch (...) {
        ::_exit(5); // never fall back into the test runner inside the child
      }
    }
    ::close(pipeEnds[1]);
    char byte = 0;
    const bool started = ::read(pipeEnds[0], &byte, 1) == 1;
    ::close(pipeEnds[0]);
    const int delay = delayUs(random);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "round " << round << ": the writer died before its first write, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself, status " << status;

    LogCapture capture;
    PreferenceStore reader(file);
    ASSERT_TRUE(reader.Load().Ok());
    ASSERT_TRUE(capture.Lines().empty()) << "round " << round << " (killed after " << delay
                                         << " us): " << capture.Lines()[0].text;
    const int marker = reader.GetInt("marker", -2);
    ASSERT_GE(marker, 0) << "round " << round << ": the writer's first complete write was lost";
    ASSERT_LT(marker, 26);
    const std::string blob = reader.GetString("blob");
    ASSERT_EQ(blob, std::string(kBlobSize, static_cast<char>('a' + marker))) << "round " << round;
    // Load sweeps the killed write's temporary away, so rounds do not pile up files.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    ASSERT_EQ(files, 1) << "round " << round;
  }
}

} // namespace
} // namespace tq
