#include "game/ads/AddsCalling.h"

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "game/analytics/GoogleAnalytics.h"
#include "game/core/Guarded.h"

namespace {
bool AmazonBuild() { return tq::PlayerPrefs::GetInt("AmazonAds", 0) != 0; }

void RequestInterstitial(const char* entryPoint) {
  if (AmazonBuild()) return; // the Amazon store build shows no interstitials
  tq::Log::Warning("AddsCalling.{}: no ad service is loaded, so no advertisement is shown", entryPoint);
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
    tq::Log::Warning("AddsCalling.Show_Rating: the store page cannot be opened yet (no store settings or URL "
                     "opener in this build)");
    if (GoogleAnalytics* sender = GoogleAnalytics::instance.Get())
      sender->LogScreen("RU");
    else
      tq::Log::Warning("AddsCalling.Show_Rating: no analytics sender, the screen hit \"RU\" is dropped");
  });
}
