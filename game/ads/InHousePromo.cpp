/*
 * Turns a button tap into a store page for PackageId, chosen by the "AmazonAds" preference, and a
 * screen report.
 */
#include "game/ads/InHousePromo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/platform/Application.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddIds.h"
#include "game/analytics/GoogleAnalytics.h"

void InHousePromo::OpenStore() {
  // An empty id ends here, before a link is built or a tap reported.
  if (PackageId.empty()) {
    tq::Log::Warning("InHousePromo on {}: no PackageId, nothing to open", GetGameObject().Name());
    return;
  }
  const bool amazon = tq::PlayerPrefs::GetInt("AmazonAds", 0) == 1;
  tq::Application::OpenURL(amazon ? AddIds::AmazonStoreLink(PackageId) : AddIds::StoreDetailsLink(PackageId));
  // The report is optional: without a sender the page still opens.
  if (GoogleAnalytics* sender = GoogleAnalytics::instance.Get()) sender->LogScreen("IH " + PackageId);
}

void InHousePromo::Reflect(tq::TypeRegistry& r) {
  r.Register<InHousePromo, tq::Behaviour>("InHousePromo")
      .Field("PackageId", &InHousePromo::PackageId)
      .Op("OpenStore", &InHousePromo::OpenStore);
}
