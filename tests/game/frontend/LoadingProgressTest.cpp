// The loading panels' numbers: the engine's progress to the bar and to the label.

#include "game/frontend/LoadingProgress.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(LoadingProgressTest, ProgressBecomesABarValueAndAtLeastTwoDigitsOfPercent) {
  struct Case {
    float progress;
    float fraction;
    const char* label;
  };
  const Case cases[] = {{0.0f, 0.0f, "00%"},  {0.045f, 0.05f, "05%"}, {0.45f, 0.5f, "50%"}, {0.9f, 1.0f, "100%"},
                        {1.0f, 1.0f, "100%"}, {-0.2f, 0.0f, "00%"},   {NAN, 0.0f, "00%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    EXPECT_NEAR(LoadingProgress::Fraction(c.progress), c.fraction, 1e-5f);
    EXPECT_EQ(LoadingProgress::Percent(c.progress), c.label);
  }
}

} // namespace
