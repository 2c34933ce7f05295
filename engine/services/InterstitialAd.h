#pragma once
// A full-screen ad between screens: created for an ad unit, loaded, shown once.

#include "engine/services/AdError.h"
#include "engine/services/AdEvent.h"
#include "engine/services/AdRequest.h"

#include <string>

namespace tq {

class InterstitialAd {
public:
  virtual ~InterstitialAd() = default;

  AdEvent<> OnAdLoaded;
  AdEvent<AdError> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;

  /// Starts a load. Main thread.
  virtual void LoadAd(const AdRequest& request) = 0;
  /// True once loaded and until shown. Any thread.
  virtual bool IsLoaded() const = 0;
  /// Shows it over the game when loaded; otherwise only logs. Main thread.
  virtual void Show() = 0;
  virtual const std::string& AdUnitId() const = 0;
};

} // namespace tq
