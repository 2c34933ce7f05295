/*
 * Answers each identifier, address and version number by looking up a setting under a fixed key at
 * the moment of the call. The getters go through Text or Number, which both ask Current for the
 * settings to read, so nothing is cached here and a different running world can give different
 * answers. The store links and the analytics endpoint are built from such values.
 */
#include "game/ads/AddIds.h"

#include "engine/core/World.h"
#include "engine/net/Url.h"
#include "engine/services/Settings.h"

namespace {

const tq::Settings& Current() {
  // The service is looked up anew on each call because the running world may change or be absent;
  // the fallback object is built once, on the first call that finds no service.
  if (const tq::Settings* settings = tq::World::RunningService<tq::Settings>()) return *settings;
  static const tq::Settings defaults; // built-in defaults only, never changed
  return defaults;
}

std::string Text(std::string_view name) { return Current().Get(name); }
// The 0 is the fallback handed to GetInt, so a caller should not read 0 as proof that a number was
// configured.
std::int32_t Number(std::string_view name) { return Current().GetInt(name, 0); }

} // namespace

std::string AddIds::AdmobAOId() { return Text("AdmobAOId"); }
std::string AddIds::AdmobBannerId() { return Text("AdmobBannerId"); }
std::string AddIds::AdmobInterstitialId() { return Text("AdmobInterstitialId"); }
std::string AddIds::AdmobNativeBannerId() { return Text("AdmobNativeBannerId"); }
std::string AddIds::AdmobAppId() { return Text("AdmobAppId"); }
std::string AddIds::propertyID() { return Text("propertyID"); }
std::string AddIds::MoreGamesURL() { return Text("MoreGamesURL"); }
std::string AddIds::AppName() { return Text("AppName"); }
std::string AddIds::Package() { return Text("Package"); }
std::string AddIds::Version() { return Text("Version"); }
std::int32_t AddIds::Bundle() { return Number("Bundle"); }
std::string AddIds::KeyPass() { return Text("KeyPass"); }
std::string AddIds::KeyPath() { return Text("KeyPath"); }
std::string AddIds::AdmobBannerId_Amazon() { return Text("AdmobBannerId_Amazon"); }
std::string AddIds::AdmobInterstitialId_Amazon() { return Text("AdmobInterstitialId_Amazon"); }
std::string AddIds::AppID() { return Text("AppID"); }
std::string AddIds::InterstitialZoneID() { return Text("InterstitialZoneID"); }
std::string AddIds::ChartbostApp() { return Text("ChartbostApp"); }
std::string AddIds::ChartboostSig() { return Text("ChartboostSig"); }
std::string AddIds::AmazonPropertyID() { return Text("AmazonPropertyID"); }
std::string AddIds::AAppName() { return Text("AAppName"); }
std::string AddIds::APackage() { return Text("APackage"); }
std::string AddIds::AVersion() { return Text("AVersion"); }
std::int32_t AddIds::ABundle() { return Number("ABundle"); }
std::string AddIds::nutralbuild() { return Text("nutralbuild"); }
std::string AddIds::AKeyPass() { return Text("AKeyPass"); }
std::string AddIds::AKeyPath() { return Text("AKeyPath"); }

// Only the package id is escaped. The address setting is used as it stands, so it must already end
// exactly where the id is to follow.
std::string AddIds::StoreDetailsLink(const std::string& packageId) {
  return Text("StoreDetailsUrl") + tq::Url::Escape(packageId);
}

std::string AddIds::AmazonStoreLink(const std::string& packageId) {
  return Text("AmazonStoreUrl") + tq::Url::Escape(packageId);
}

std::string AddIds::OwnStoreLink(bool amazon) {
  return amazon ? AmazonStoreLink(Package()) : StoreDetailsLink(Package());
}

std::string AddIds::AnalyticsEndpoint() {
  // Strips every trailing slash, so "collect//" becomes "collect" and a lone "/" becomes empty;
  // the empty() test must come first, since back() on an empty string is undefined.
  std::string endpoint = Text("AnalyticsEndpoint");
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  return endpoint;
}

std::string AddIds::MoreAppsUrl() { return Text("MoreAppsUrl"); }
std::string AddIds::PrivacyPolicyUrl() { return Text("PrivacyPolicyUrl"); }
