/*
 * Tests the per-installation id that DeviceId keeps in a file: 32 lower-case hex digits and a
 * newline. Every test gets its own empty folder, prepares the file or leaves it out, calls
 * DeviceId and compares the result with the bytes on disk. Damaged content is replaced with one
 * warning, while a path that can't be used gives an error and is left as it was. The last test
 * forks processes to check that simultaneous first starts settle on a single id.
 */
#include "engine/platform/DeviceId.h"

#include "engine/core/Log.h"
#include "tests/support/Programs.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tq {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) { return test::Slurp(file); }

class DeviceIdTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "torqway-deviceid-XXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the XXXXXX in place, so pattern
    // holds the real path only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    m_file = m_folder / DeviceId::kFileName;
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }
  fs::path m_folder;
  fs::path m_file;
};

TEST_F(DeviceIdTest, IsCreatedOnFirstUseAndStableAfterwards) {
  EXPECT_FALSE(fs::exists(m_file));
  LogCapture capture;
  Result<std::string> first = DeviceId::LoadOrCreate(m_folder);
  ASSERT_TRUE(first.Ok()) << first.ErrorMessage();
  EXPECT_TRUE(DeviceId::IsWellFormed(*first)) << *first;
  EXPECT_EQ(ReadBytes(m_file), *first + "\n");

  Result<std::string> second = DeviceId::LoadOrCreate(m_folder);
  ASSERT_TRUE(second.Ok()) << second.ErrorMessage();
  EXPECT_EQ(*second, *first);
  // The capture has been open since before the first call, so neither creating the id nor reading
  // it back may log anything.
  EXPECT_TRUE(capture.Lines().empty());
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_folder)) ++files;
  EXPECT_EQ(files, 1u) << "no temporary is left behind";
}

TEST_F(DeviceIdTest, FreshIdsDifferAndAreWellFormed) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string id = DeviceId::Generate();
    EXPECT_TRUE(DeviceId::IsWellFormed(id)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST_F(DeviceIdTest, DamagedFileIsReplacedWithAWarning) {
  // Each sample breaks one rule: "not hex" has the right length but ends in g, and "two newlines"
  // has one more than the single newline allowed. The binary sample gives its length of 4 because
  // its leading zero byte would otherwise end the string at once.
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"empty", ""},
      {"short", "0123456789abcdef"},
      {"not hex", "0123456789abcdef0123456789abcdeg\n"},
      {"upper case", "0123456789ABCDEF0123456789ABCDEF\n"},
      {"trailing junk", "0123456789abcdef0123456789abcdef\nextra"},
      {"two newlines", "0123456789abcdef0123456789abcdef\n\n"},
      {"binary", std::string("\0\1\2\3", 4)},
  };
  for (const auto& [name, bytes] : damaged) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadOrCreate reads it.
    std::ofstream(m_file, std::ios::binary | std::ios::trunc) << bytes;
    LogCapture capture;
    Result<std::string> id = DeviceId::LoadOrCreate(m_folder);
    ASSERT_TRUE(id.Ok()) << name << ": " << id.ErrorMessage();
    EXPECT_TRUE(DeviceId::IsWellFormed(*id)) << name;
    EXPECT_EQ(ReadBytes(m_file), *id + "\n") << name;
    ASSERT_EQ(capture.Lines().size(), 1u) << name;
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning) << name;
    EXPECT_TRUE(capture.Contains(m_file.string())) << name;
    Result<std::string> again = DeviceId::LoadOrCreate(m_folder);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(*again, *id) << name << ": the replacement sticks";
  }
}

TEST_F(DeviceIdTest, AcceptsAFileWithoutTheFinalNewline) {
  const std::string written = "00112233445566778899aabbccddeeff";
  std::ofstream(m_file, std::ios::binary) << written;
  Result<std::string> id = DeviceId::LoadOrCreate(m_folder);
  ASSERT_TRUE(id.Ok());
  EXPECT_EQ(*id, written);
}

TEST_F(DeviceIdTest, MissingFolderIsAnErrorNamingIt) {
  const fs::path missing = m_folder / "absent";
  Result<std::string> id = DeviceId::LoadOrCreate(missing);
  ASSERT_FALSE(id.Ok());
  EXPECT_NE(id.ErrorMessage().find(missing.string()), std::string::npos) << id.ErrorMessage();
  // The folder is the caller's to provide: a failed load must not create it on the side.
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(DeviceIdTest, UnreadableEntryIsAnErrorNotAReplacement) {
  fs::create_directory(m_file); // a folder where the file should be cannot be read as an id
  Result<std::string> id = DeviceId::LoadOrCreate(m_folder);
  ASSERT_FALSE(id.Ok());
  EXPECT_NE(id.ErrorMessage().find(m_file.string()), std::string::npos) << id.ErrorMessage();
  // The entry in the way must survive. Only content that was read and found damaged may be
  // replaced.
  EXPECT_TRUE(fs::is_directory(m_file));
}

// Two starts of the game at once must agree on one id, not each keep their own.
TEST_F(DeviceIdTest, SimultaneousFirstStartsAgree) {
  constexpr int kStarts = 8;
  int go[2];
  int results[2];
  // The go pipe is a starting gate and never carries data. The results pipe brings one line back
  // from each child.
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(results), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kStarts; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Log::SetConsoleEnabled(false);
      ::close(go[1]);
      ::close(results[0]);
      char byte;
      // read returns 0 only when every write end of the pipe is closed. That is why each child
      // first closes its own copy of go[1]; otherwise it would wait for itself forever.
      if (::read(go[0], &byte, 1) != 0) ::_exit(2); // released when the parent closes its end
      Result<std::string> id = DeviceId::LoadOrCreate(m_folder);
      // An id and its newline are 33 bytes, far below the size up to which pipe writes are atomic,
      // so lines from different children can't mix. _exit leaves without running TearDown, which
      // would delete the folder the others still use.
      const std::string line = (id ? *id : "error: " + id.ErrorMessage()) + "\n";
      ::_exit(::write(results[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 3);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(results[1]);
  ::close(go[1]); // every child's read returns at once
  std::string output;
  char buffer[512];
  // Ends when the last child has exited and its write end is gone. The parent had to close its own
  // copy first, or this loop would never see the end.
  for (ssize_t n; (n = ::read(results[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<std::size_t>(n));
  ::close(results[0]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::istringstream lines(output);
  std::set<std::string> ids;
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) ids.insert(line);
  EXPECT_EQ(count, kStarts);
  // A child's error text also lands in the set as a line, so one failing child among successful
  // ones makes the size 2.
  ASSERT_EQ(ids.size(), 1u) << output;
  EXPECT_EQ(ReadBytes(m_file), *ids.begin() + "\n");
}

} // namespace
} // namespace tq
