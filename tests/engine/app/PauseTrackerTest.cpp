/*
 * Checks that the tracker counts as paused while the window is minimised or unfocused, and that
 * each setter returns the new paused state only when it changes, and nullopt otherwise.
 */
#include "engine/app/PauseTracker.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(PauseTrackerTest, MinimisingOrLosingTheFocusPausesAndOnlyChangesAreReported) {
  PauseTracker tracker;
  EXPECT_EQ(tracker.SetFocused(true), std::nullopt) << "a window starts focused and running";
  EXPECT_EQ(tracker.SetFocused(false), true);
  EXPECT_EQ(tracker.SetMinimized(true), std::nullopt) << "already paused";
  EXPECT_EQ(tracker.SetFocused(true), std::nullopt) << "focused but still minimised";
  EXPECT_EQ(tracker.SetMinimized(false), false);
  EXPECT_FALSE(tracker.Paused());
  EXPECT_EQ(tracker.SetMinimized(true), true);
  EXPECT_EQ(tracker.SetMinimized(false), false);
}

} // namespace
} // namespace tq
