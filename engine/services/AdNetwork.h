#pragma once
// The ad network's SDK as the game uses it: start-up, request configuration, the ad kinds, the
// main-thread executor and the ad inspector. The desktop build fills it with TestAdNetwork; a
// mobile port fills it with the real SDK.
//
// Callbacks (initialisation, loads, ad events, the inspector's close) arrive on the network's
// own thread. Post anything that touches the game through ExecuteInUpdate.

#include "engine/services/AdError.h"
#include "engine/services/AdPosition.h"
#include "engine/services/AdRequest.h"
#include "engine/services/AdSize.h"
#include "engine/services/AppOpenAd.h"
#include "engine/services/BannerView.h"
#include "engine/services/InitializationStatus.h"
#include "engine/services/InterstitialAd.h"
#include "engine/services/RequestConfiguration.h"
#include "engine/services/RewardedAd.h"
#include "engine/services/ScreenOrientation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tq {

class Component;

class AdNetwork {
public:
  using InitCallback = std::function<void(const InitializationStatus&)>;
  using AppOpenCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error)>;
  using InspectorCallback = std::function<void(std::optional<AdError> error)>;

  virtual ~AdNetwork() = default;

  /// The network of the world `component` runs in; nullptr when it has none.
  static AdNetwork* Of(const Component& component);

  /// iOS: pause the game while an ad covers it. Kept and logged elsewhere.
  virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
  virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
  virtual RequestConfiguration GetRequestConfiguration() const = 0;
  /// Starts the network; `done` is called once, on the network's thread.
  virtual void Initialize(InitCallback done) = 0;
  /// Runs `action` on the main thread at the next frame (the main-thread executor). Any thread.
  virtual void ExecuteInUpdate(std::function<void()> action) = 0;

  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
  /// Loads an app-open ad; `done` gets the ad, or none and the load error.
  virtual void LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                             AppOpenCallback done) = 0;
  /// Opens the network's diagnostics overlay; `closed` is called when it closes (with an error
  /// when it could not open).
  virtual void OpenAdInspector(InspectorCallback closed) = 0;
};

} // namespace tq
