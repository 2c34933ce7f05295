#pragma once
// A banner of the ad network: made by AdNetwork::CreateBannerView, shown once loaded, until hidden
// or destroyed. Its events arrive on the network's thread (see AdEvent).

#include "engine/services/AdError.h"
#include "engine/services/AdEvent.h"
#include "engine/services/AdPosition.h"
#include "engine/services/AdRequest.h"
#include "engine/services/AdSize.h"

#include <string>

namespace tq {

class BannerView {
public:
  virtual ~BannerView() = default;

  AdEvent<> OnAdLoaded;
  AdEvent<AdError> OnAdFailedToLoad;
  /// The player tapped the banner and the ad opened over the game.
  AdEvent<> OnAdOpening;
  /// The opened ad was closed and the game is back.
  AdEvent<> OnAdClosed;

  /// Starts a load; a loaded banner shows itself unless hidden. Main thread.
  virtual void LoadAd(const AdRequest& request) = 0;
  /// Hides the banner (a later load or Show brings it back). Main thread.
  virtual void Hide() = 0;
  virtual void Show() = 0;
  /// Removes the banner for good. Main thread.
  virtual void Destroy() = 0;
  virtual const std::string& AdUnitId() const = 0;
  virtual AdSize Size() const = 0;
  virtual AdPosition Position() const = 0;
  /// True while it is on screen.
  virtual bool IsVisible() const = 0;
};

} // namespace tq
