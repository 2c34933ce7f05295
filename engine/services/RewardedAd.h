#pragma once
// A full-screen ad that grants a reward once it has run.

#include "engine/services/AdError.h"
#include "engine/services/AdEvent.h"
#include "engine/services/AdRequest.h"
#include "engine/services/AdReward.h"

#include <string>

namespace tq {

class RewardedAd {
public:
  virtual ~RewardedAd() = default;

  AdEvent<> OnAdLoaded;
  AdEvent<AdError> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  /// Show was asked of an ad that is not loaded (or another ad is on screen).
  AdEvent<AdError> OnAdFailedToShow;
  AdEvent<> OnAdClosed;
  /// The ad ran to its end; fired before OnAdClosed.
  AdEvent<AdReward> OnUserEarnedReward;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  /// Shows it when loaded, else fires OnAdFailedToShow. Main thread.
  virtual void Show() = 0;
  virtual const std::string& AdUnitId() const = 0;
};

} // namespace tq
