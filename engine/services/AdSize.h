#pragma once
// The size of a banner in density-independent pixels (160 per inch).

namespace tq {

struct AdSize {
  /// Width 0 with `fullWidth`: the smart banner, as wide as the screen, its height chosen by the
  /// network from the screen height.
  int width = 320;
  int height = 50;
  bool fullWidth = false;

  static constexpr AdSize Banner() { return {320, 50, false}; }     ///< the standard banner
  static constexpr AdSize FullBanner() { return {468, 60, false}; } ///< IAB full banner
  static constexpr AdSize MediumRectangle() { return {300, 250, false}; }
  static constexpr AdSize Leaderboard() { return {728, 90, false}; }
  static constexpr AdSize SmartBanner() { return {0, 0, true}; }
  static constexpr AdSize Custom(int w, int h) { return {w, h, false}; }
  bool operator==(const AdSize&) const = default;
};

} // namespace tq
