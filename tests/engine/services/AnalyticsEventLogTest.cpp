/*
 * Writes named events to an AnalyticsEventLog in a temporary folder and reads the files back as
 * JSON, one object per line. Events are queued, so a test calls Flush or ends the log's scope
 * before it reads. The cases cover the line format, rotation at a size limit, calls from several
 * threads and a folder that cannot be written.
 */
#include "engine/services/AnalyticsEventLog.h"

#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

namespace tq {
namespace {

namespace fs = std::filesystem;

// json::parse throws on a partial or merged line, so reading a file this way also proves that its
// lines are whole.
std::vector<nlohmann::json> Lines(const fs::path& file) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(test::Slurp(file));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(AnalyticsEventLogTest, WritesOneJsonLinePerEventWithNameAndUtcTime) {
  test::TempFolder folder;
  {
    AnalyticsEventLog events(folder.Path(), 1 << 20);
    events.LogEvent("Torqway_Main_Menu");
    events.LogEvent("level_3");
    // The newline inside the name must not split the record: four events still give four lines.
    events.LogEvent("quote \" and \\ and \n line");
    events.LogEvent("");
    events.Flush();
    const auto lines = Lines(folder.Path() / AnalyticsEventLog::kFileName);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["name"], "Torqway_Main_Menu");
    EXPECT_EQ(lines[1]["name"], "level_3");
    EXPECT_EQ(lines[2]["name"], "quote \" and \\ and \n line");
    EXPECT_EQ(lines[3]["name"], "");
    const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), stamp)) << line;
  }
  EXPECT_EQ(
      AnalyticsEventLog::Line("a", std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'123))),
      R"({"name":"a","time":"2023-11-14T22:13:20.123Z"})");
}

TEST(AnalyticsEventLogTest, RotatesAtTheSizeLimitKeepingWholeLines) {
  test::TempFolder folder;
  // The time stamp has a fixed width, so a line stamped with the epoch is as long as a real one;
  // the extra byte is the newline.
  const std::size_t lineBytes = AnalyticsEventLog::Line("event_00", {}).size() + 1;
  {
    // Room for three lines: events 00 to 02 fill the first file and 03 starts a new one, so five
    // events end as 3 rotated and 2 current.
    AnalyticsEventLog events(folder.Path(), lineBytes * 3);
    for (int i = 0; i < 5; ++i) events.LogEvent(fmt::format("event_{:02}", i));
  } // the destructor writes what is queued
  const auto current = Lines(folder.Path() / AnalyticsEventLog::kFileName);
  const auto rotated = Lines(folder.Path() / AnalyticsEventLog::kRotatedFileName);
  ASSERT_EQ(rotated.size(), 3u);
  ASSERT_EQ(current.size(), 2u);
  EXPECT_EQ(rotated[0]["name"], "event_00");
  EXPECT_EQ(current[1]["name"], "event_04");
  EXPECT_LE(fs::file_size(folder.Path() / AnalyticsEventLog::kRotatedFileName), lineBytes * 3);
}

TEST(AnalyticsEventLogTest, EventsFromManyThreadsAllLandWhole) {
  test::TempFolder folder;
  {
    AnalyticsEventLog events(folder.Path(), 1 << 20);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&events, t] {
        for (int i = 0; i < 250; ++i) events.LogEvent(fmt::format("t{}_{}", t, i));
      });
    // Joined before the scope ends, so the log outlives its callers; 4 threads of 250 events make
    // 1000 lines.
    for (auto& thread : threads) thread.join();
  }
  EXPECT_EQ(Lines(folder.Path() / AnalyticsEventLog::kFileName).size(), 1000u);
}

TEST(AnalyticsEventLogTest, AnUnwritableFolderWarnsOnceAndNeverStopsTheCaller) {
  test::TempFolder folder;
  LogCapture log;
  Log::SetConsoleEnabled(false);
  {
    AnalyticsEventLog events(folder.Path() / "missing" / "deeper", 1 << 20);
    // Two rounds of logging and flushing: a warning per round would count 2.
    events.LogEvent("a");
    events.Flush();
    events.LogEvent("b");
    events.Flush();
  }
  Log::SetConsoleEnabled(true);
  int warnings = 0;
  for (const auto& line : log.Lines()) warnings += line.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 1);
}

} // namespace
} // namespace tq
