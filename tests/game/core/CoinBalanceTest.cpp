/*
 * Checks coin sums, the stored value behind them and the text made from them. The fixture puts a
 * preference store kept in a temporary folder behind the static PlayerPrefs, so that CoinBalance
 * reads and writes there. Each test gets its own fixture and so begins with no balance stored.
 */
#include "game/core/CoinBalance.h"

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/PreferenceStore.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class CoinBalanceTest : public ::testing::Test {
protected:
  tq::World world; // first: the facades below reach this world
  CoinBalanceTest() : prefs(folder.Path() / "prefs.json") { tq::PlayerPrefs::SetStore(&prefs); }
  // The body runs before the members are destroyed, so PlayerPrefs lets go of prefs while it still
  // exists.
  ~CoinBalanceTest() override { tq::PlayerPrefs::SetStore(nullptr); }

  tq::test::TempFolder folder;
  tq::PreferenceStore prefs;
};

TEST_F(CoinBalanceTest, AddsToTheStoredBalanceWithoutALowerBoundAndWithoutWrappingRound) {
  struct Case {
    std::int32_t balance;
    std::int32_t amount;
    std::int32_t expected;
  };
  // Sums beyond either end of the range stop there: kMax - 10 plus 200 gives kMax. Below zero
  // nothing stops them, so 20 minus 50 gives -30.
  const Case cases[] = {
      {0, 150, 150}, {1150, 150, 1300}, {20, -50, -30}, {kMax - 10, 200, kMax}, {kMin + 5, -100, kMin}, {-30, 30, 0},
  };
  for (const Case& c : cases) {
    tq::PlayerPrefs::SetInt(CoinBalance::kKey, c.balance);
    EXPECT_EQ(CoinBalance::Add(c.amount), c.expected) << c.balance << " + " << c.amount;
    EXPECT_EQ(tq::PlayerPrefs::GetInt(CoinBalance::kKey), c.expected);
  }
}

TEST_F(CoinBalanceTest, AnAbsentBalanceCountsAsZero) {
  EXPECT_EQ(CoinBalance::Balance(), 0);
  EXPECT_EQ(CoinBalance::Add(200), 200);
}

TEST_F(CoinBalanceTest, TheLabelIsThePlainNumberFollowedByDollars) {
  EXPECT_EQ(CoinBalance::Label(1300), "1300 $");
  EXPECT_EQ(CoinBalance::Label(-30), "-30 $");
  EXPECT_EQ(CoinBalance::Label(0), "0 $");
}

} // namespace
