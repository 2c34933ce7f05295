// The allocation-free stable sort the renderer and the UI sort their frame lists with.

#include "engine/core/StableSort.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tq::test {
namespace {

// The tests compare by key alone, so items with equal keys are ties, and order shows whether such
// ties kept their first sequence.
struct Keyed {
  int key = 0;
  int order = 0; // position before sorting
};

// A fixed seed repeats the same items on every run, so a failure can be reproduced. distinctKeys
// must be at least 1, because keys are drawn from 0 to distinctKeys - 1; a count of 0 gives an
// empty list.
std::vector<Keyed> Shuffled(int count, int distinctKeys, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> key(0, distinctKeys - 1);
  std::vector<Keyed> items(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) items[static_cast<size_t>(i)] = {key(random), i};
  return items;
}

// Sizes around the insertion runs and the merge widths, with few keys so ties are everywhere.
TEST(StableSort, MatchesStdStableSortForEverySize) {
  const auto less = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };
  // Shared by every size on purpose: each sort after the first gets a buffer still holding the
  // leftovers of an earlier one.
  std::vector<Keyed> scratch;
  for (int count : {0, 1, 2, 15, 16, 17, 31, 32, 33, 64, 100, 257, 1000})
    for (int keys : {1, 3, 50}) {
      std::vector<Keyed> ours = Shuffled(count, keys, static_cast<unsigned>(count * 7 + keys));
      std::vector<Keyed> expected = ours;
      std::stable_sort(expected.begin(), expected.end(), less);
      StableSort(ours.begin(), ours.end(), scratch, less);
      ASSERT_EQ(ours.size(), expected.size());
      for (size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(ours[i].key, expected[i].key) << count << " items, " << keys << " keys, at " << i;
        // Comparing keys alone would let an unstable sort pass; only the original positions reveal
        // swapped ties.
        ASSERT_EQ(ours[i].order, expected[i].order) << "equal keys keep their order: " << count << " items at " << i;
      }
    }
}

TEST(StableSort, SortsASubrangeOnlyAndKeepsItsScratch) {
  std::vector<int> values = {9, 8, 7, 30, 20, 10, 25, 15, 5, 1, 0};
  std::vector<int> scratch;
  std::vector<int> big(40);
  for (int i = 0; i < 40; ++i) big[static_cast<size_t>(i)] = 40 - i;
  StableSort(big.begin(), big.end(), scratch, std::less<int>());
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
  const size_t capacity = scratch.capacity();
  EXPECT_GE(capacity, 40u);

  // Covers indices 3 to 8, the values 30 to 5. The 9, 8, 7 before them and the 1, 0 after them are
  // out of order too, so a sort straying past either end would show.
  StableSort(values.begin() + 3, values.begin() + 9, scratch, std::less<int>());
  EXPECT_EQ(values, (std::vector<int>{9, 8, 7, 5, 10, 15, 20, 25, 30, 1, 0}));
  EXPECT_EQ(scratch.capacity(), capacity) << "a smaller sort reuses the room it has";
}

} // namespace
} // namespace tq::test
