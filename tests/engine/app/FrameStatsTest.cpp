// --stats: frame times from shown frame to shown frame, and the working part of each frame.

#include "engine/app/FrameStats.h"

#include <gtest/gtest.h>

namespace tq::test {
namespace {

using namespace std::chrono_literals;

TEST(FrameStats, WorkTimeLeavesOutTheWaitBeforeEachFrame) {
  FrameStats stats;
  FrameStats::Clock::time_point t{};
  // Frames every 20 ms, each working 2 ms except one long frame of 12 ms.
  for (int i = 0; i < 100; ++i) {
    t += 20ms;
    const auto work = i == 50 ? 12ms : 2ms;
    stats.Mark(t - work, t);
  }
  EXPECT_DOUBLE_EQ(stats.Percentile(50), 20.0);
  EXPECT_DOUBLE_EQ(stats.WorkPercentile(50), 2.0);
  EXPECT_DOUBLE_EQ(stats.WorkPercentile(99), 12.0);
}

TEST(FrameStats, SummaryNamesBothSeriesAndTheStart) {
  FrameStats::Clock::time_point t{};
  FrameStats stats(t - 75ms);
  for (int i = 0; i < 3; ++i) {
    t += 10ms;
    stats.Mark(t - 4ms, t);
  }
  EXPECT_EQ(stats.Summary(), "frames 3, median 10.00 ms, p99 10.00 ms, 100.0 fps; work median 4.00 ms, p99 4.00 ms; "
                             "first frame after 85.0 ms");
  EXPECT_EQ(
      FrameStats().Summary(),
      "frames 0, median 0.00 ms, p99 0.00 ms, 0.0 fps; work median 0.00 ms, p99 0.00 ms; first frame after 0.0 ms");
}

TEST(FrameStats, StartIsTimedFromWhenTheProgramBegan) {
  const FrameStats::Clock::time_point now = FrameStats::Clock::now();
  EXPECT_LE(FrameStats::ProcessStart(), now);
  FrameStats stats;
  stats.Mark(now, now);
  using Ms = std::chrono::duration<double, std::milli>;
  EXPECT_DOUBLE_EQ(stats.FirstFrameMs(), Ms(now - FrameStats::ProcessStart()).count());
}

} // namespace
} // namespace tq::test
