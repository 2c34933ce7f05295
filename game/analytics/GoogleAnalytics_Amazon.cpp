#include "game/analytics/GoogleAnalytics_Amazon.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddIds.h"

#include <string>

const WorldSlot<GoogleAnalytics_Amazon> GoogleAnalytics_Amazon::instance;

void GoogleAnalytics_Amazon::Awake() {
  tq::World* world = GetWorld();
  if (!world) return;
  if (instance.Get()) {
    world->DestroyImmediate(GetGameObject());
    return;
  }
  SurviveSceneLoads();
  WorldSlot<GoogleAnalytics_Amazon>::Set(*world, this);
  TakeSettings(); // at creation, so that no hit of the level's start steps goes out empty
}

void GoogleAnalytics_Amazon::TakeSettings() {
  // Fields left empty on the scene object come from this store's settings.
  if (propertyID.empty()) propertyID = AddIds::AmazonPropertyID();
  if (bundleID.empty()) bundleID = AddIds::APackage();
  if (appName.empty()) appName = AddIds::AAppName();
  if (appVersion.empty()) appVersion = std::to_string(AddIds::ABundle());
  TakeScreenAndClient();
}

void GoogleAnalytics_Amazon::Update() {
  tq::World* world = GetWorld();
  if (!world || world->ActiveScene().BuildIndex() != 0) return;
  if (tq::PlayerPrefs::GetInt("AmazonAds", 0) == 0) propertyID = kInertPropertyID;
}

void GoogleAnalytics_Amazon::Reflect(tq::TypeRegistry& r) {
  r.Register<GoogleAnalytics_Amazon, tq::Behaviour>("GoogleAnalytics_Amazon")
      .Field("propertyID", &GoogleAnalytics_Amazon::propertyID)
      .Field("bundleID", &GoogleAnalytics_Amazon::bundleID)
      .Field("appName", &GoogleAnalytics_Amazon::appName)
      .Field("appVersion", &GoogleAnalytics_Amazon::appVersion)
      .Op("LogScreen", &GoogleAnalytics_Amazon::LogScreen);
}
