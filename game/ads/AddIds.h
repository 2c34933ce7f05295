#pragma once
// The identifiers the ad and analytics code reads: ad unit and app ids, tracking ids, the store
// link, the app's name, package and versions, the keystore settings.
//
// Every value is a deployment setting (engine/services/Settings) of the running world, so a
// build, a user settings file or an environment variable can change it without touching code;
// with no world running the built-in defaults answer. The keystore passwords and paths are
// secrets: Settings takes them only from the user file and the environment, and nothing here
// logs them.

#include <cstdint>
#include <string>

class AddIds {
public:
  static std::string AdmobAOId();
  static std::string AdmobBannerId();
  static std::string AdmobInterstitialId();
  static std::string AdmobNativeBannerId();
  static std::string AdmobAppId();
  static std::string propertyID();
  static std::string MoreGamesURL();
  static std::string AppName();
  static std::string Package();
  static std::string Version();
  static std::int32_t Bundle();
  /// Secret: only from TORQWAY_KEY_PASS or the user settings file. Never log it.
  static std::string KeyPass();
  /// Secret: only from TORQWAY_KEY_PATH or the user settings file. Never log it.
  static std::string KeyPath();
  static std::string AdmobBannerId_Amazon();
  static std::string AdmobInterstitialId_Amazon();
  static std::string AppID();
  static std::string InterstitialZoneID();
  static std::string ChartbostApp();
  /// Secret: only from the environment or the user settings file.
  static std::string ChartboostSig();
  static std::string AmazonPropertyID();
  static std::string AAppName();
  static std::string APackage();
  static std::string AVersion();
  static std::int32_t ABundle();
  static std::string nutralbuild();
  /// Secret, as KeyPass.
  static std::string AKeyPass();
  /// Secret, as KeyPath.
  static std::string AKeyPath();

  // Store and service addresses (settings as well).
  /// The Google Play details page of `packageId` (escaped, so an id cannot change the address).
  static std::string StoreDetailsLink(const std::string& packageId);
  /// The Amazon store page of `packageId` (escaped likewise).
  static std::string AmazonStoreLink(const std::string& packageId);
  /// The game's own store page: Amazon when `amazon`, else Google Play.
  static std::string OwnStoreLink(bool amazon);
  /// The measurement protocol's collection endpoint (no trailing "/").
  static std::string AnalyticsEndpoint();
  /// The cross-promotion descriptor's address; empty when none is set.
  static std::string MoreAppsUrl();
  static std::string PrivacyPolicyUrl();
};
