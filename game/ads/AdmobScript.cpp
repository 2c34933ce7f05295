/*
 * Runs the load, show and reload cycle of the ads on top of tq::AdNetwork. Awake settles which
 * copy is the live service, Start configures the network and sends the first interstitial and
 * app-open loads, and banners wait until they are requested. Callbacks such as the banner events
 * are wrapped by OnMain, OnMainError or FireOnMain, which queue the work and look the service up
 * again through a Ref before touching it. The "AppIsOpen" preference links the two full-screen
 * paths: while it is 1, a return from pause shows no app-open ad.
 */
#include "game/ads/AdmobScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Resources.h"
#include "engine/platform/Memory.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/services/AdNetwork.h"
#include "game/ads/AddIds.h"
#include "game/ads/AdsScene.h"
#include "game/ads/DeviceTypeChecker.h"

const WorldSlot<AdmobScript> AdmobScript::instance;

// The network is looked up at every call and may be null, so each caller tests the result. The
// warning flag belongs to the object, which keeps repeated requests from filling the log.
tq::AdNetwork* AdmobScript::Network() {
  tq::AdNetwork* network = tq::AdNetwork::Of(*this);
  if (!network && !m_warnedNoNetwork) {
    tq::Log::Warning("AdmobScript: this world has no ad network, so no advertisement is loaded (said once)");
    m_warnedNoNetwork = true;
  }
  return network;
}

// Works in two stages: the outer function only queues, and the inner one resolves the Ref when the
// queue runs. A raw `this` would dangle if the service were destroyed between the network's event
// and that frame.
std::function<void()> AdmobScript::OnMain(void (AdmobScript::*handler)()) {
  return [network = tq::AdNetwork::Of(*this), self = tq::Ref<AdmobScript>(this), handler] {
    if (!network) return;
    network->ExecuteInUpdate([self, handler] {
      if (AdmobScript* service = self.Get()) (service->*handler)();
    });
  };
}

// The error is captured by value because the queued step runs after the callback has returned,
// when the reference it was given may no longer be valid.
std::function<void(const tq::AdError&)> AdmobScript::OnMainError(void (AdmobScript::*handler)(const tq::AdError&)) {
  return [network = tq::AdNetwork::Of(*this), self = tq::Ref<AdmobScript>(this), handler](const tq::AdError& error) {
    if (!network) return;
    network->ExecuteInUpdate([self, handler, error] {
      if (AdmobScript* service = self.Get()) (service->*handler)(error);
    });
  };
}

// Takes a pointer to member instead of a list, so the list is reached through the live service at
// the moment of firing and no reference into a destroyed object is kept.
std::function<void()> AdmobScript::FireOnMain(tq::EventList AdmobScript::*list) {
  return [network = tq::AdNetwork::Of(*this), self = tq::Ref<AdmobScript>(this), list] {
    if (!network) return;
    network->ExecuteInUpdate([self, list] {
      if (AdmobScript* service = self.Get()) (service->*list).Invoke();
    });
  };
}

void AdmobScript::GiveMemoryBack() {
  tq::Memory::ReleaseUnused();
  tq::Resources::UnloadUnusedAssets();
}

// The child is reached by index under its parent because Find sees only active objects. A banner
// that was switched off can therefore still be found and switched on again.
tq::GameObject* AdmobScript::InHouseBanner() { return AdsScene::Child(AdsScene::Find(AdsScene::kBanner), 0); }

tq::GameObject* AdmobScript::InHousePanel() {
  // The overlay is only tested for presence here. The panel itself is found by a world-wide search
  // for "2", so without this test an unrelated object of that name could be used when the overlay
  // is absent.
  if (!AdsScene::Find(AdsScene::kInHouse)) return nullptr;
  return AdsScene::Child(AdsScene::Find("2"), 2);
}

void AdmobScript::Awake() {
  tq::World* world = GetWorld();
  if (!world) return;
  if (instance.Get()) {
    // The flag is set before the object is destroyed, since no member may be written afterwards.
    // Start and OnApplicationPause test it, so a rejected copy never loads or shows an ad.
    m_duplicate = true;
    world->DestroyImmediate(GetGameObject());
    return;
  }
  // Only a root object is marked to survive scene loads; a service placed under a parent shares
  // that parent's lifetime.
  if (!GetGameObject().Parent()) world->DontDestroyOnLoad(GetGameObject());
  WorldSlot<AdmobScript>::Set(*world, this);
}

void AdmobScript::Start() {
  if (m_duplicate) return;
  tq::AdNetwork* network = Network();
  if (!network) return;
  network->SetiOSAppPauseOnBackground(true);
  // The configuration goes in ahead of Initialize and the first loads, so that it is already set
  // when those requests are made.
  network->SetRequestConfiguration(tq::RequestConfiguration::Builder()
                                       .SetTagForChildDirectedTreatment(tq::TagForChildDirectedTreatment::Unspecified)
                                       .SetTestDeviceIds({"SIMULATOR"})
                                       .Build());
  network->Initialize([network, self = tq::Ref<AdmobScript>(this)](const tq::InitializationStatus& status) {
    network->ExecuteInUpdate([self, status] {
      if (AdmobScript* service = self.Get()) service->HandleInitCompleteAction(status);
    });
  });
  // Nothing waits for the initialisation: the first loads go out at once.
  RequestAndLoadInterstitialAd();
  // Loaded this early so that an app-open ad can be waiting by the first return from pause.
  LoadAd();
}

void AdmobScript::HandleInitCompleteAction(const tq::InitializationStatus&) {
  if (tq::AdNetwork* network = Network()) network->ExecuteInUpdate([] {});
}

// Banners and the app-open ad do not use this; they send a plain AdRequest without the keyword.
tq::AdRequest AdmobScript::CreateAdRequest() const { return tq::AdRequest::Builder().AddKeyword(kKeyword).Build(); }

void AdmobScript::RequestBanner() {
  tq::AdNetwork* network = Network();
  if (!network) return;
  // Kind 1 gives a smart banner and kind 2 a fixed size chosen by device. With 0 and no banner
  // held yet, the method ends below without sending a request.
  const std::int32_t kind = tq::PlayerPrefs::GetInt("banner", 0);
  if (kind == 1) {
    bannerView = network->CreateBannerView(AddIds::AdmobBannerId(), tq::AdSize::SmartBanner(), tq::AdPosition::Top);
  } else if (kind == 2) {
    const tq::AdSize size = DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Tablet ? tq::AdSize::FullBanner()
                                                                                           : tq::AdSize::Banner();
    bannerView = network->CreateBannerView(AddIds::AdmobBannerId(), size, tq::AdPosition::Top);
  }
  // Any other kind reuses the banner held, if any.
  if (!bannerView) return;
  // The handlers are attached before LoadAd so that the outcome of this load cannot arrive
  // unheard.
  bannerView->OnAdLoaded.Subscribe(OnMain(&AdmobScript::HandleOnAdLoaded));
  bannerView->OnAdFailedToLoad.Subscribe(OnMainError(&AdmobScript::HandleOnAdFailedToLoad));
  bannerView->OnAdOpening.Subscribe(OnMain(&AdmobScript::HandleOnAdOpened));
  bannerView->OnAdClosed.Subscribe(OnMain(&AdmobScript::HandleOnAdClosed));
  bannerView->LoadAd(tq::AdRequest());
}

// Reads no preference, unlike RequestBanner: with a network present, each call creates and loads a
// new view. A tablet gets 360 by 300, other devices the medium rectangle.
void AdmobScript::RequestPanelBanner() {
  tq::AdNetwork* network = Network();
  if (!network) return;
  const tq::AdSize size = DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Tablet
                              ? tq::AdSize::Custom(360, 300)
                              : tq::AdSize::MediumRectangle();
  NativebannerView = network->CreateBannerView(AddIds::AdmobNativeBannerId(), size, tq::AdPosition::BottomLeft);
  NativebannerView->OnAdLoaded.Subscribe(OnMain(&AdmobScript::NativebannerViewHandleOnAdLoaded));
  NativebannerView->OnAdFailedToLoad.Subscribe(OnMainError(&AdmobScript::NativebannerViewHandleOnAdFailedToLoad));
  NativebannerView->OnAdOpening.Subscribe(OnMain(&AdmobScript::NativebannerViewHandleOnAdOpened));
  NativebannerView->OnAdClosed.Subscribe(OnMain(&AdmobScript::NativebannerViewHandleOnAdClosed));
  NativebannerView->LoadAd(tq::AdRequest());
}

void AdmobScript::Hidee() {
  if (bannerView) bannerView->Hide();
  AdsScene::SetActive(InHouseBanner(), false);
}

void AdmobScript::NBHidee() {
  if (NativebannerView) NativebannerView->Hide();
  AdsScene::SetActive(InHousePanel(), false);
}

void AdmobScript::HandleOnAdLoaded() { tq::Log::Info("HandleAdLoaded event received"); }
void AdmobScript::HandleOnAdOpened() { tq::Log::Info("HandleAdOpened event received"); }
void AdmobScript::HandleOnAdClosed() { tq::Log::Info("HandleAdClosed event received"); }
void AdmobScript::NativebannerViewHandleOnAdLoaded() { tq::Log::Info("HandleAdLoaded event received"); }
void AdmobScript::NativebannerViewHandleOnAdOpened() { tq::Log::Info("HandleAdOpened event received"); }
void AdmobScript::NativebannerViewHandleOnAdClosed() { tq::Log::Info("HandleAdClosed event received"); }

void AdmobScript::HandleOnAdFailedToLoad(const tq::AdError&) {
  // This must come before the activation below, because Hidee also switches the in-house banner
  // off; in the reverse order the spot would end up empty.
  if (AdmobScript* service = instance.Get()) service->Hidee();
  // The in-house banner takes the failed network banner's place.
  AdsScene::SetActive(InHouseBanner(), true);
  GiveMemoryBack();
}

void AdmobScript::NativebannerViewHandleOnAdFailedToLoad(const tq::AdError&) {
  if (AdmobScript* service = instance.Get()) service->NBHidee();
  // The failure can arrive after the hosting panel has closed. "PBFO" is then not 1, and the
  // in-house panel stays hidden instead of appearing over another screen.
  if (tq::PlayerPrefs::GetInt("PBFO", 0) == 1) AdsScene::SetActive(InHousePanel(), true);
  GiveMemoryBack();
}

// Each load creates a new ad object and subscribes afresh, so the handlers belong to one ad and do
// not pile up over repeated loads.
void AdmobScript::RequestAndLoadInterstitialAd() {
  tq::AdNetwork* network = Network();
  if (!network) return;
  interstitialAd = network->CreateInterstitialAd(AddIds::AdmobInterstitialId());
  interstitialAd->OnAdLoaded.Subscribe(FireOnMain(&AdmobScript::OnAdLoadedEvent));
  // The event lists carry no argument, so the error is dropped here and listeners learn only that
  // a load failed.
  interstitialAd->OnAdFailedToLoad.Subscribe(
      [fire = FireOnMain(&AdmobScript::OnAdFailedToLoadEvent)](const tq::AdError&) { fire(); });
  interstitialAd->OnAdOpening.Subscribe(FireOnMain(&AdmobScript::OnAdOpeningEvent));
  interstitialAd->OnAdClosed.Subscribe(FireOnMain(&AdmobScript::OnAdClosedEvent));
  interstitialAd->LoadAd(CreateAdRequest());
}

void AdmobScript::showInterstitial() {
  if (interstitialAd && interstitialAd->IsLoaded()) {
    // Set before Show, because a full-screen ad can pause the app, and OnApplicationPause reads
    // this key on the return to decide whether an app-open ad may follow.
    tq::PlayerPrefs::SetInt("AppIsOpen", 1);
    interstitialAd->Show();
    RequestAndLoadInterstitialAd(); // the next one loads while this one is on screen
    Invoke("Changeit", kInterstitialWindowSeconds);
    return;
  }
  // Nothing is shown for this call, not even once the load finishes; the new ad serves a later
  // call.
  RequestAndLoadInterstitialAd();
}

void AdmobScript::Changeit() {
  tq::PlayerPrefs::SetInt("AppIsOpen", 0);
  GiveMemoryBack();
}

void AdmobScript::RequestAndLoadRewardedAd() {
  tq::AdNetwork* network = Network();
  if (!network) return;
  // The rewarded unit is left empty on purpose: the game's rewards go through interstitials.
  rewardedAd = network->CreateRewardedAd("");
  // Loading, opening and closing fire the same lists as the interstitial, so a listener cannot
  // tell the two sorts apart by the list. The failed-to-show and earned-reward lists are fired
  // only by rewarded ads.
  rewardedAd->OnAdLoaded.Subscribe(FireOnMain(&AdmobScript::OnAdLoadedEvent));
  rewardedAd->OnAdFailedToLoad.Subscribe(
      [fire = FireOnMain(&AdmobScript::OnAdFailedToLoadEvent)](const tq::AdError&) { fire(); });
  rewardedAd->OnAdOpening.Subscribe(FireOnMain(&AdmobScript::OnAdOpeningEvent));
  rewardedAd->OnAdFailedToShow.Subscribe(
      [fire = FireOnMain(&AdmobScript::OnAdFailedToShowEvent)](const tq::AdError&) { fire(); });
  rewardedAd->OnAdClosed.Subscribe(FireOnMain(&AdmobScript::OnAdClosedEvent));
  rewardedAd->OnUserEarnedReward.Subscribe(
      [fire = FireOnMain(&AdmobScript::OnUserEarnedRewardEvent)](const tq::AdReward&) { fire(); });
  rewardedAd->LoadAd(CreateAdRequest());
}

// Start loads no rewarded ad, so unless RequestAndLoadRewardedAd ran earlier, the first call shows
// nothing and only starts a load. Each call ends by replacing the ad held.
void AdmobScript::ShowRewardBasedVideo() {
  if (rewardedAd) rewardedAd->Show();
  RequestAndLoadRewardedAd();
}

void AdmobScript::LoadAd() {
  tq::AdNetwork* network = Network();
  if (!network) return;
  network->LoadAppOpenAd(AddIds::AdmobAOId(), tq::ScreenOrientation::LandscapeLeft, tq::AdRequest(),
                         [network, self = tq::Ref<AdmobScript>(this)](std::shared_ptr<tq::AppOpenAd> ad,
                                                                      std::optional<tq::AdError> error) {
                           // The queued step copies the shared pointer and the error, which keeps
                           // the ad alive until the main thread stores it.
                           network->ExecuteInUpdate([self, ad, error] {
                             AdmobScript* service = self.Get();
                             if (!service) return;
                             // On failure the method starts no retry and leaves AppIsOpenAd as it
                             // was. LoadAd runs again after an ad is dismissed or fails to
                             // present.
                             if (error) {
                               tq::Log::Info("Failed to load the ad. (reason: {})", error->GetMessage());
                               return;
                             }
                             service->AppIsOpenAd = ad;
                           });
                         });
}

void AdmobScript::OnApplicationPause(bool paused) {
  if (m_duplicate || paused) return;
  // Keeps an app-open ad from following an interstitial directly. If one is shown at 0 s, a return
  // at 1 s finds the key at 1 and does nothing; once Changeit has run at 2 s, a return may show
  // the ad.
  if (tq::PlayerPrefs::GetInt("AppIsOpen", 0) == 0) ShowAdIfAvailable();
}

void AdmobScript::ShowAdIfAvailable() {
  // The second test stops a new presentation while one is on screen, since the ad stays held in
  // AppIsOpenAd until it is dismissed.
  if (!AppIsOpenAd || isShowingAd()) return;
  AppIsOpenAd->OnAdDidDismissFullScreenContent.Subscribe(OnMain(&AdmobScript::HandleAdDidDismissFullScreenContent));
  AppIsOpenAd->OnAdFailedToPresentFullScreenContent.Subscribe(
      OnMainError(&AdmobScript::HandleAdFailedToPresentFullScreenContent));
  AppIsOpenAd->OnAdDidPresentFullScreenContent.Subscribe(OnMain(&AdmobScript::HandleAdDidPresentFullScreenContent));
  AppIsOpenAd->OnAdDidRecordImpression.Subscribe(OnMain(&AdmobScript::HandleAdDidRecordImpression));
  // Written out by hand because this event carries an AdValue, which neither OnMain nor
  // OnMainError can pass on.
  AppIsOpenAd->OnPaidEvent.Subscribe(
      [network = tq::AdNetwork::Of(*this), self = tq::Ref<AdmobScript>(this)](const tq::AdValue& value) {
        if (!network) return;
        network->ExecuteInUpdate([self, value] {
          if (AdmobScript* service = self.Get()) service->HandlePaidEvent(value);
        });
      });
  AppIsOpenAd->Show();
}

void AdmobScript::HandleAdDidPresentFullScreenContent() {
  tq::Log::Info("Displayed app open ad");
  // The flag follows the network's report and not the call to Show, so an ad that never presents
  // does not raise it.
  ShowingAd::Set(true);
}

void AdmobScript::HandleAdDidDismissFullScreenContent() {
  tq::Log::Info("Closed app open ad");
  // The used ad is released before the next load, so IsAdAvailable reads false until a fresh ad
  // has arrived.
  AppIsOpenAd.reset();
  ShowingAd::Set(false);
  LoadAd();
  GiveMemoryBack();
}

// Drops the ad that could not be presented and loads a replacement, which waits for a later return
// from pause instead of being shown at once.
void AdmobScript::HandleAdFailedToPresentFullScreenContent(const tq::AdError& error) {
  tq::Log::Info("Failed to present the ad (reason: {})", error.GetMessage());
  AppIsOpenAd.reset();
  LoadAd();
}

void AdmobScript::HandleAdDidRecordImpression() { tq::Log::Info("Recorded ad impression"); }

void AdmobScript::HandlePaidEvent(const tq::AdValue& value) {
  // The text has no closing parenthesis; log readers match it as it stands.
  tq::Log::Info("Received paid event. (currency: {}, value: {}", value.currencyCode, value.value);
}

void AdmobScript::OpenAdInspector() {
  tq::AdNetwork* network = Network();
  if (!network) return;
  network->OpenAdInspector([](std::optional<tq::AdError> error) {
    if (error) (void)error->GetMessage(); // read and dropped: the inspector reports nothing back
  });
}

// "Changeit" is registered under the same text that showInterstitial passes to Invoke, so a rename
// has to change both. The network event handlers are not listed, as they are bound through member
// pointers.
void AdmobScript::Reflect(tq::TypeRegistry& r) {
  r.Register<AdmobScript, tq::Behaviour>("AdmobScript")
      .Field("OnAdLoadedEvent", &AdmobScript::OnAdLoadedEvent)
      .Field("OnAdFailedToLoadEvent", &AdmobScript::OnAdFailedToLoadEvent)
      .Field("OnAdOpeningEvent", &AdmobScript::OnAdOpeningEvent)
      .Field("OnAdFailedToShowEvent", &AdmobScript::OnAdFailedToShowEvent)
      .Field("OnUserEarnedRewardEvent", &AdmobScript::OnUserEarnedRewardEvent)
      .Field("OnAdClosedEvent", &AdmobScript::OnAdClosedEvent)
      .Op("RequestBanner", &AdmobScript::RequestBanner)
      .Op("RequestPanelBanner", &AdmobScript::RequestPanelBanner)
      .Op("Hidee", &AdmobScript::Hidee)
      .Op("NBHidee", &AdmobScript::NBHidee)
      .Op("RequestAndLoadInterstitialAd", &AdmobScript::RequestAndLoadInterstitialAd)
      .Op("showInterstitial", &AdmobScript::showInterstitial)
      .Op("Changeit", &AdmobScript::Changeit)
      .Op("RequestAndLoadRewardedAd", &AdmobScript::RequestAndLoadRewardedAd)
      .Op("ShowRewardBasedVideo", &AdmobScript::ShowRewardBasedVideo)
      .Op("LoadAd", &AdmobScript::LoadAd)
      .Op("ShowAdIfAvailable", &AdmobScript::ShowAdIfAvailable)
      .Op("OpenAdInspector", &AdmobScript::OpenAdInspector);
}
