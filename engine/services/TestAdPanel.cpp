/*
 * Drives an ad network by hand and shows the latest outcome for each kind of ad as text. Each load
 * operation creates or requests an ad, subscribes handlers and marks its kind as loading; the
 * matching show or hide operation then acts on the ad that was kept. Network callbacks never
 * change the panel directly: they post to ExecuteInUpdate, and the posted action ends in SetState,
 * which stores the text and rebuilds the whole status display. Handlers must be subscribed and the
 * loading state set before the load starts, so that no result is missed or overwritten.
 */
#include "engine/services/TestAdPanel.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Settings.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

namespace tq {

namespace {
// The rows of the status display, in order. These strings are also the keys passed to SetState, so
// a kind spelled differently there would be stored but never shown.
const char* const kKinds[] = {"Network", "Banner", "Panel banner", "Interstitial", "Rewarded", "App-open", "Inspector"};
} // namespace

// Warns on every call that finds no network. The load operations call this first and return on
// null, leaving the current ad and its state as they were.
AdNetwork* TestAdPanel::Network() {
  AdNetwork* network = AdNetwork::Of(*this);
  if (!network) Log::Warning("TestAdPanel: this world has no ad network");
  return network;
}

// Without Settings in the world the id is empty; the load still goes ahead, and the network
// reports the failure through the usual handler.
std::string TestAdPanel::Unit(const char* setting) const {
  const Settings* settings = Settings::Of(*this);
  return settings ? settings->Get(setting) : std::string();
}

// Refreshes before looking for the network, so a world without one still shows every row as "-"
// and zero or current coins. The request configuration is set before Initialize.
void TestAdPanel::Start() {
  Refresh();
  AdNetwork* network = Network();
  if (!network) return;
  network->SetRequestConfiguration(RequestConfiguration::Builder().SetTestDeviceIds({"SIMULATOR"}).Build());
  SetState("Network", "initialising");
  network->Initialize([r = Reporter()](const InitializationStatus&) { r("Network", "ready"); });
}

// Builds the callback that most handlers share. It must be called on the main thread, while the
// panel is alive, because the network and the Ref are captured here rather than when the event
// fires. Kind and state are copied into the posted action, since the handler's arguments end with
// the callback.
std::function<void(const std::string&, const std::string&)> TestAdPanel::Reporter() {
  // Runs on the network's thread: it touches nothing of the panel there, and the panel may be
  // gone by the frame the report is handled in.
  return [network = AdNetwork::Of(*this), self = Ref<TestAdPanel>(this)](const std::string& kind,
                                                                         const std::string& state) {
    if (!network) return;
    network->ExecuteInUpdate([self, kind, state] {
      if (self) self->SetState(kind, state);
    });
  };
}

void TestAdPanel::OnDestroy() {
  // Banners stay on screen until destroyed; the panel's go with it.
  if (m_banner) m_banner->Destroy();
  if (m_panelBanner) m_panelBanner->Destroy();
}

// Main thread only, as it writes m_states and the Text without a lock. A new state replaces the
// old one, so just the last event of each kind is visible.
void TestAdPanel::SetState(const std::string& kind, const std::string& state) {
  m_states[kind] = state;
  Refresh();
}

// Uses find so that asking about a kind with no state yet adds no entry to the map.
std::string TestAdPanel::StateOf(const std::string& kind) const {
  auto found = m_states.find(kind);
  return found == m_states.end() ? "" : found->second;
}

// Rebuilds the text from scratch: one line per kind, then the coin total. After Start with a
// network, for example, it begins "Network: initialising" and then "Banner: -". With no Status
// text assigned, states are still recorded and appear at the first refresh that has one.
void TestAdPanel::Refresh() {
  Text* status = Status.Get();
  if (!status) return;
  std::string text;
  for (const char* kind : kKinds) {
    const std::string state = StateOf(kind);
    text += fmt::format("{}: {}\n", kind, state.empty() ? "-" : state);
  }
  text += fmt::format("Coins earned: {}", m_coins);
  status->SetText(text);
}

void TestAdPanel::LoadBannerOf(bool smart) {
  AdNetwork* network = Network();
  if (!network) return;
  // A banner stays up until destroyed, so replacing the pointer alone would leave the old one on
  // screen under the new one.
  if (m_banner) m_banner->Destroy();
  m_banner = network->CreateBannerView(Unit("AdmobBannerId"), smart ? AdSize::SmartBanner() : AdSize::Banner(),
                                       AdPosition::Top);
  m_banner->OnAdLoaded.Subscribe([r = Reporter()] { r("Banner", "loaded, on screen"); });
  m_banner->OnAdFailedToLoad.Subscribe(
      [r = Reporter()](const AdError& e) { r("Banner", "failed: " + e.GetMessage()); });
  m_banner->OnAdOpening.Subscribe([r = Reporter()] { r("Banner", "opened"); });
  m_banner->OnAdClosed.Subscribe([r = Reporter()] { r("Banner", "closed"); });
  SetState("Banner", "loading");
  m_banner->LoadAd({});
}

// These two fix the size argument, giving operations without parameters that Reflect can register
// like the others.
void TestAdPanel::LoadBanner() { LoadBannerOf(false); }
void TestAdPanel::LoadSmartBanner() { LoadBannerOf(true); }

// The view is hidden but kept, so the next load or OnDestroy can still destroy it.
void TestAdPanel::HideBanner() {
  if (!m_banner) return;
  m_banner->Hide();
  SetState("Banner", "hidden");
}

// Uses its own view, unit id and corner, so it can be on screen together with the top banner.
void TestAdPanel::LoadPanelBanner() {
  AdNetwork* network = Network();
  if (!network) return;
  if (m_panelBanner) m_panelBanner->Destroy();
  m_panelBanner =
      network->CreateBannerView(Unit("AdmobNativeBannerId"), AdSize::MediumRectangle(), AdPosition::BottomLeft);
  m_panelBanner->OnAdLoaded.Subscribe([r = Reporter()] { r("Panel banner", "loaded, on screen"); });
  m_panelBanner->OnAdFailedToLoad.Subscribe(
      [r = Reporter()](const AdError& e) { r("Panel banner", "failed: " + e.GetMessage()); });
  SetState("Panel banner", "loading");
  m_panelBanner->LoadAd({});
}

void TestAdPanel::HidePanelBanner() {
  if (!m_panelBanner) return;
  m_panelBanner->Hide();
  SetState("Panel banner", "hidden");
}

void TestAdPanel::LoadInterstitial() {
  AdNetwork* network = Network();
  if (!network) return;
  m_interstitial = network->CreateInterstitialAd(Unit("AdmobInterstitialId"));
  m_interstitial->OnAdLoaded.Subscribe([r = Reporter()] { r("Interstitial", "loaded"); });
  m_interstitial->OnAdFailedToLoad.Subscribe(
      [r = Reporter()](const AdError& e) { r("Interstitial", "failed: " + e.GetMessage()); });
  m_interstitial->OnAdOpening.Subscribe([r = Reporter()] { r("Interstitial", "on screen"); });
  m_interstitial->OnAdClosed.Subscribe([r = Reporter()] { r("Interstitial", "closed"); });
  SetState("Interstitial", "loading");
  m_interstitial->LoadAd(AdRequest::Builder().AddKeyword("kalto-admob-sample").Build());
}

// Asks the ad itself whether it is loaded, since the stored state text is only for display.
void TestAdPanel::ShowInterstitial() {
  if (!m_interstitial || !m_interstitial->IsLoaded()) return SetState("Interstitial", "not loaded yet");
  m_interstitial->Show();
}

void TestAdPanel::LoadRewarded() {
  AdNetwork* network = Network();
  if (!network) return;
  m_rewarded = network->CreateRewardedAd(Unit("AdmobRewardedId"));
  m_rewarded->OnAdLoaded.Subscribe([r = Reporter()] { r("Rewarded", "loaded"); });
  m_rewarded->OnAdFailedToLoad.Subscribe(
      [r = Reporter()](const AdError& e) { r("Rewarded", "failed: " + e.GetMessage()); });
  m_rewarded->OnAdOpening.Subscribe([r = Reporter()] { r("Rewarded", "on screen"); });
  m_rewarded->OnAdFailedToShow.Subscribe(
      [r = Reporter()](const AdError& e) { r("Rewarded", "failed to show: " + e.GetMessage()); });
  m_rewarded->OnAdClosed.Subscribe([r = Reporter()] { r("Rewarded", "closed"); });
  // Cannot use Reporter, because the coins must change too, and m_coins belongs to the main
  // thread. The reward is copied into the action, as the reference may not outlive the callback.
  m_rewarded->OnUserEarnedReward.Subscribe([network, self = Ref<TestAdPanel>(this)](const AdReward& reward) {
    network->ExecuteInUpdate([self, reward] {
      if (!self) return;
      // Added before SetState, whose refresh prints the total: with 5 coins and a reward of 10,
      // the same refresh shows 15.
      self->m_coins += static_cast<int>(reward.amount);
      self->SetState("Rewarded", fmt::format("reward earned: {} {}", reward.amount, reward.type));
    });
  });
  SetState("Rewarded", "loading");
  m_rewarded->LoadAd(AdRequest::Builder().AddKeyword("kalto-admob-sample").Build());
}

// Checks only that an ad was requested; a show the network refuses arrives through
// OnAdFailedToShow.
void TestAdPanel::ShowRewarded() {
  if (!m_rewarded) return SetState("Rewarded", "not loaded yet");
  m_rewarded->Show();
}

void TestAdPanel::LoadAppOpen() {
  AdNetwork* network = Network();
  if (!network) return;
  SetState("App-open", "loading");
  network->LoadAppOpenAd(
      Unit("AdmobAOId"), ScreenOrientation::LandscapeLeft, {},
      [self = Ref<TestAdPanel>(this), network](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
        network->ExecuteInUpdate([self, ad, error] {
          if (!self) return;
          self->TakeAppOpen(ad, error);
        });
      });
}

// Runs on the main thread, posted by LoadAppOpen. Handlers are attached here because the ad object
// first exists when the load completes. Without an error, ad must not be null; with one, an
// app-open ad loaded earlier is kept and can still be shown.
void TestAdPanel::TakeAppOpen(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
  if (error) return SetState("App-open", "failed: " + error->GetMessage());
  m_appOpen = ad;
  m_appOpen->OnAdDidPresentFullScreenContent.Subscribe([r = Reporter()] { r("App-open", "on screen"); });
  m_appOpen->OnPaidEvent.Subscribe([r = Reporter()](const AdValue& value) {
    r("App-open", fmt::format("paid {} micros {}", value.value, value.currencyCode));
  });
  m_appOpen->OnAdDidDismissFullScreenContent.Subscribe([r = Reporter()] { r("App-open", "dismissed"); });
  m_appOpen->OnAdFailedToPresentFullScreenContent.Subscribe(
      [r = Reporter()](const AdError& e) { r("App-open", "failed to present: " + e.GetMessage()); });
  SetState("App-open", "loaded");
}

void TestAdPanel::ShowAppOpen() {
  if (!m_appOpen) return SetState("App-open", "not loaded yet");
  m_appOpen->Show();
}

void TestAdPanel::OpenInspector() {
  AdNetwork* network = Network();
  if (!network) return;
  // Set before the call, so the closing report comes after it and replaces it.
  SetState("Inspector", "open");
  network->OpenAdInspector([r = Reporter()](std::optional<AdError> error) {
    r("Inspector", error ? "could not open: " + error->GetMessage() : "closed");
  });
}

// Registers Status as the only field; the ads, states and coin total are left out of reflection.
void TestAdPanel::Reflect(TypeRegistry& registry) {
  registry.Register<TestAdPanel, Behaviour>("TestAdPanel")
      .Field("Status", &TestAdPanel::Status)
      .Op("LoadBanner", &TestAdPanel::LoadBanner)
      .Op("LoadSmartBanner", &TestAdPanel::LoadSmartBanner)
      .Op("HideBanner", &TestAdPanel::HideBanner)
      .Op("LoadPanelBanner", &TestAdPanel::LoadPanelBanner)
      .Op("HidePanelBanner", &TestAdPanel::HidePanelBanner)
      .Op("LoadInterstitial", &TestAdPanel::LoadInterstitial)
      .Op("ShowInterstitial", &TestAdPanel::ShowInterstitial)
      .Op("LoadRewarded", &TestAdPanel::LoadRewarded)
      .Op("ShowRewarded", &TestAdPanel::ShowRewarded)
      .Op("LoadAppOpen", &TestAdPanel::LoadAppOpen)
      .Op("ShowAppOpen", &TestAdPanel::ShowAppOpen)
      .Op("OpenInspector", &TestAdPanel::OpenInspector);
}

} // namespace tq
