#include "game/analytics/GoogleAnalytics_Android.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddIds.h"

#include <string>

const WorldSlot<GoogleAnalytics_Android> GoogleAnalytics_Android::instance;

void GoogleAnalytics_Android::Awake() {
  tq::World* world = GetWorld();
  if (!world) return;
  if (instance.Get()) {
    world->DestroyImmediate(GetGameObject());
    return;
  }
  SurviveSceneLoads();
  WorldSlot<GoogleAnalytics_Android>::Set(*world, this);
  TakeSettings(); // at creation, so that no hit of the level's start steps goes out empty
}

void GoogleAnalytics_Android::TakeSettings() {
  // Fields left empty on the scene object come from this store's settings.
  if (propertyID.empty()) propertyID = AddIds::propertyID();
  if (bundleID.empty()) bundleID = AddIds::Package();
  if (appName.empty()) appName = AddIds::AppName();
  if (appVersion.empty()) appVersion = std::to_string(AddIds::Bundle());
  TakeScreenAndClient();
}

void GoogleAnalytics_Android::Update() {
  tq::World* world = GetWorld();
  if (!world || world->ActiveScene().BuildIndex() != 0) return;
  if (tq::PlayerPrefs::GetInt("AmazonAds", 0) == 1) propertyID = kInertPropertyID;
}

void GoogleAnalytics_Android::Reflect(tq::TypeRegistry& r) {
  r.Register<GoogleAnalytics_Android, tq::Behaviour>("GoogleAnalytics_Android")
      .Field("propertyID", &GoogleAnalytics_Android::propertyID)
      .Field("bundleID", &GoogleAnalytics_Android::bundleID)
      .Field("appName", &GoogleAnalytics_Android::appName)
      .Field("appVersion", &GoogleAnalytics_Android::appVersion)
      .Op("LogScreen", &GoogleAnalytics_Android::LogScreen);
}
