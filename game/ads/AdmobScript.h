#pragma once
// The game's one advertising service: at most one top banner, one panel banner, one
// interstitial, one rewarded ad and one app-open ad of the world's ad network (AdNetwork).
//
// The first service of a run survives scene loads and becomes `instance`; a later copy (the main
// menu makes one at every start) destroys itself at its creation step. Game code reaches it only
// through AddsCalling and the placement components. Every network callback arrives on the
// network's thread and is handled on the main thread at the next frame (ExecuteInUpdate); one
// that finds the service gone is dropped.
//
// Preference keys: reads "banner" (the top banner's kind) and "PBFO" (a panel hosting the panel
// banner is open); writes and reads "AppIsOpen" (a full-screen ad was just shown).

#include "engine/core/Behaviour.h"
#include "engine/reflect/EventList.h"
#include "engine/services/AdError.h"
#include "engine/services/AdRequest.h"
#include "engine/services/AdValue.h"
#include "engine/services/InitializationStatus.h"
#include "game/core/WorldSlot.h"
#include "game/core/WorldValue.h"

#include <functional>
#include <memory>

namespace tq {
class AdNetwork;
class AppOpenAd;
class BannerView;
class GameObject;
class InterstitialAd;
class RewardedAd;
class TypeRegistry;
} // namespace tq

class AdmobScript final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  /// The keyword every interstitial and rewarded request carries.
  static constexpr const char* kKeyword = "kalto-admob-sample";
  /// Game seconds after an interstitial is shown until "AppIsOpen" is cleared again.
  static constexpr float kInterstitialWindowSeconds = 2.0f;

  std::shared_ptr<tq::BannerView> bannerView;         ///< the top banner
  std::shared_ptr<tq::BannerView> NativebannerView;   ///< the panel banner (medium rectangle)
  std::shared_ptr<tq::InterstitialAd> interstitialAd; ///< replaced by every load
  std::shared_ptr<tq::RewardedAd> rewardedAd;         ///< replaced by every load
  std::shared_ptr<tq::AppOpenAd> AppIsOpenAd;         ///< loaded and waiting to be shown, or none

  tq::EventList OnAdLoadedEvent;         ///< an interstitial or rewarded ad loaded
  tq::EventList OnAdFailedToLoadEvent;   ///< an interstitial or rewarded ad failed to load
  tq::EventList OnAdOpeningEvent;        ///< an interstitial or rewarded ad opened
  tq::EventList OnAdFailedToShowEvent;   ///< a rewarded ad failed to show
  tq::EventList OnUserEarnedRewardEvent; ///< the player earned a rewarded ad's reward
  tq::EventList OnAdClosedEvent;         ///< an interstitial or rewarded ad closed

  /// The running world's live service; none before the first "Admob" copy starts.
  static const WorldSlot<AdmobScript> instance;
  /// True from an app-open ad's presentation until its dismissal (one per world).
  static bool isShowingAd() { return ShowingAd::Get(); }

  /// True when an app-open ad is loaded and waiting.
  bool IsAdAvailable() const { return AppIsOpenAd != nullptr; }

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;

  void RequestBanner();
  void RequestPanelBanner();
  /// Hides the top banner and the in-house banner.
  void Hidee();
  /// Hides the panel banner and the in-house panel.
  void NBHidee();
  void RequestAndLoadInterstitialAd();
  /// Shows the loaded interstitial, or only starts a load when none is ready.
  void showInterstitial();
  /// Clears "AppIsOpen" and gives memory back; runs 2 s after an interstitial is shown.
  void Changeit();
  void RequestAndLoadRewardedAd();
  void ShowRewardBasedVideo();
  void LoadAd();
  void ShowAdIfAvailable();
  void OpenAdInspector();

  void HandleInitCompleteAction(const tq::InitializationStatus& status);

  // Banner handlers (main thread).
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const tq::AdError& error);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void NativebannerViewHandleOnAdLoaded();
  void NativebannerViewHandleOnAdFailedToLoad(const tq::AdError& error);
  void NativebannerViewHandleOnAdOpened();
  void NativebannerViewHandleOnAdClosed();

  // App-open handlers (main thread).
  void HandleAdDidDismissFullScreenContent();
  void HandleAdFailedToPresentFullScreenContent(const tq::AdError& error);
  void HandleAdDidPresentFullScreenContent();
  void HandleAdDidRecordImpression();
  void HandlePaidEvent(const tq::AdValue& value);

  /// The in-house banner overlay's banner (child 0 of "Ban(Clone)"), or nullptr.
  static tq::GameObject* InHouseBanner();
  /// The in-house panel standing in for the panel banner (child 2 of "2" in "Inhouse_Ads(Clone)").
  static tq::GameObject* InHousePanel();

private:
  struct ShowingAdTag;
  using ShowingAd = WorldValue<ShowingAdTag, bool>;

  tq::AdRequest CreateAdRequest() const;
  tq::AdNetwork* Network();
  /// Wraps `handler` so that it runs on the main thread, and only while this service lives.
  std::function<void()> OnMain(void (AdmobScript::*handler)());
  std::function<void(const tq::AdError&)> OnMainError(void (AdmobScript::*handler)(const tq::AdError&));
  /// Fires one of the six event lists on the main thread.
  std::function<void()> FireOnMain(tq::EventList AdmobScript::*list);
  static void GiveMemoryBack();

  bool m_duplicate = false;
  bool m_warnedNoNetwork = false;
};
