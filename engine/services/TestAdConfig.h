#pragma once
// How the desktop test-ad network behaves; read from the settings (TestAds*).

#include <cstdint>

namespace tq {

class Settings;

struct TestAdConfig {
  double loadSeconds = 1.0;      ///< unscaled seconds from a load request to its result
  double fillRate = 1.0;         ///< share of valid loads that get an ad, 0..1
  std::uint32_t seed = 0;        ///< seed of the fill draw; 0 = a random one
  float countdownSeconds = 5.0f; ///< before a full-screen ad can be closed; a rewarded ad's run
  float autoCloseSeconds = 0.0f; ///< shown ads close themselves after this long (0 = never)

  /// The settings' values; `headless` turns on auto-close with TestAdsHeadlessCloseSeconds.
  static TestAdConfig FromSettings(const Settings& settings, bool headless);
};

} // namespace tq
