#pragma once
// A full-screen ad shown when the player comes back to the game. Loaded through
// AdNetwork::LoadAppOpenAd, which hands over the ad itself once it is ready.

#include "engine/services/AdError.h"
#include "engine/services/AdEvent.h"
#include "engine/services/AdValue.h"

#include <string>

namespace tq {

class AppOpenAd {
public:
  virtual ~AppOpenAd() = default;

  AdEvent<> OnAdDidDismissFullScreenContent;
  AdEvent<AdError> OnAdFailedToPresentFullScreenContent;
  AdEvent<> OnAdDidPresentFullScreenContent;
  AdEvent<> OnAdDidRecordImpression;
  AdEvent<AdValue> OnPaidEvent;

  /// Shows it over the game; a second Show, or one while another ad is on screen, fails with
  /// OnAdFailedToPresentFullScreenContent. Main thread.
  virtual void Show() = 0;
  virtual const std::string& AdUnitId() const = 0;
};

} // namespace tq
