/*
 * Turns each static call into one guarded step: Guarded runs the body under the entry point's
 * name, and the body either finds the live AdmobScript or opens a store address. The Amazon flag
 * is read from the preferences at each call instead of being cached, so a call follows the value
 * stored at that moment.
 */
#include "game/ads/AddsCalling.h"

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/platform/Application.h"
#include "game/ads/AddIds.h"
#include "game/ads/AdmobScript.h"
#include "game/analytics/GoogleAnalytics.h"
#include "game/core/Guarded.h"

namespace {
bool AmazonBuild() { return tq::PlayerPrefs::GetInt("AmazonAds", 0) != 0; }

// Both arguments only fill in the warning. The result may be null, so callers test it before use.
AdmobScript* Service(const char* entryPoint, const char* what) {
  AdmobScript* service = AdmobScript::instance.Get();
  if (!service) tq::Log::Warning("AddsCalling.{}: no ad service is loaded, so no {} is shown", entryPoint, what);
  return service;
}

// Show_Ads and Show_Rewarded_Ads both end here and differ only in the name that is logged. Nothing
// is reported back, so a caller cannot learn whether an advertisement appeared.
void RequestInterstitial(const char* entryPoint) {
  if (AmazonBuild()) return; // the Amazon store build shows no interstitials
  if (AdmobScript* service = Service(entryPoint, "advertisement")) service->showInterstitial();
}
} // namespace

void AddsCalling::Show_Ads() noexcept {
  Guarded("AddsCalling.Show_Ads", [] { RequestInterstitial("Show_Ads"); });
}

void AddsCalling::Show_Rewarded_Ads() noexcept {
  Guarded("AddsCalling.Show_Rewarded_Ads", [] { RequestInterstitial("Show_Rewarded_Ads"); });
}

void AddsCalling::Show_Rating() noexcept {
  Guarded("AddsCalling.Show_Rating", [] {
    // The page opens before the analytics look-up, so a missing sender costs the screen hit and
    // not the page.
    tq::Application::OpenURL(AddIds::OwnStoreLink(AmazonBuild()));
    if (GoogleAnalytics* sender = GoogleAnalytics::instance.Get())
      sender->LogScreen("RU");
    else
      tq::Log::Warning("AddsCalling.Show_Rating: no analytics sender, the screen hit \"RU\" is dropped");
  });
}

void AddsCalling::Top_Banner() noexcept {
  Guarded("AddsCalling.Top_Banner", [] {
    // "AmazonAds" is not tested for banners; the "banner" preference read in RequestBanner decides
    // instead.
    if (AdmobScript* service = Service("Top_Banner", "banner")) service->RequestBanner();
  });
}

void AddsCalling::Pannels_Banner() noexcept {
  Guarded("AddsCalling.Pannels_Banner", [] {
    if (AdmobScript* service = Service("Pannels_Banner", "panel banner")) service->RequestPanelBanner();
  });
}

void AddsCalling::More_Games() noexcept {
  Guarded("AddsCalling.More_Games", [] {
    // Going through Show_Rating means that this path sends the "RU" screen hit too.
    if (AmazonBuild()) return Show_Rating();
    tq::Application::OpenURL(AddIds::MoreGamesURL());
  });
}

void AddsCalling::Open_PrivacyPolicy() noexcept {
  // This layer's address stays empty; the main menu's privacy button has its own.
  Guarded("AddsCalling.Open_PrivacyPolicy", [] { tq::Log::Info("AddsCalling.Open_PrivacyPolicy: no address set"); });
}

void AddsCalling::Amazon_Show_Ads() noexcept {}
