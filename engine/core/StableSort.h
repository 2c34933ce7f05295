#pragma once
// A stable sort that allocates nothing once its scratch buffer has grown to the largest range it
// sorted (std::stable_sort asks the heap for a buffer on every call, which a steady frame must not).
//
//   std::vector<DrawItem> scratch;                  // kept from frame to frame
//   StableSort(items.begin(), items.end(), scratch, [](auto& a, auto& b) { return a.depth < b.depth; });

#include <algorithm>
#include <iterator>
#include <vector>

namespace tq {

/// Sorts [first, last) by `less`, keeping the order of equal elements. `scratch` is working space
/// (its contents are overwritten; its capacity is kept).
template <typename It, typename T, typename Less>
void StableSort(It first, It last, std::vector<T>& scratch, Less less) {
  const auto n = last - first;
  if (n < 2) return;
  // Short runs by insertion, which is stable and cheap on the nearly sorted lists of frames.
  constexpr decltype(n) kRun = 16;
  for (auto runStart = decltype(n){0}; runStart < n; runStart += kRun) {
    const It runFirst = first + runStart, runLast = first + std::min(n, runStart + kRun);
    for (It i = runFirst + 1; i < runLast; ++i) {
      if (!less(*i, *(i - 1))) continue;
      auto value = std::move(*i);
      It j = i;
      for (; j > runFirst && less(value, *(j - 1)); --j) *j = std::move(*(j - 1));
      *j = std::move(value);
    }
  }
  if (n <= kRun) return;
  if (scratch.size() < static_cast<size_t>(n)) scratch.resize(static_cast<size_t>(n));
  // Then runs merged pairwise; std::merge takes from the left run on ties.
  for (auto width = kRun; width < n; width *= 2) {
    for (auto left = decltype(n){0}; left + width < n; left += 2 * width) {
      const It mid = first + left + width, end = first + std::min(n, left + 2 * width);
      const auto out = std::merge(std::make_move_iterator(first + left), std::make_move_iterator(mid),
                                  std::make_move_iterator(mid), std::make_move_iterator(end), scratch.begin(), less);
      std::move(scratch.begin(), out, first + left);
    }
  }
}

} // namespace tq
