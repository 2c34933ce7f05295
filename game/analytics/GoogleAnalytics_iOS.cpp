#include "game/analytics/GoogleAnalytics_iOS.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddIds.h"

#include <string>

const WorldSlot<GoogleAnalytics_iOS> GoogleAnalytics_iOS::instance;

void GoogleAnalytics_iOS::Awake() {
  tq::World* world = GetWorld();
  if (!world) return;
  if (instance.Get()) {
    world->DestroyImmediate(GetGameObject());
    return;
  }
  SurviveSceneLoads();
  WorldSlot<GoogleAnalytics_iOS>::Set(*world, this);
  TakeSettings(); // at creation, so that no hit of the level's start steps goes out empty
}

void GoogleAnalytics_iOS::TakeSettings() {
  // Fields left empty on the scene object come from this store's settings.
  if (propertyID.empty()) propertyID = AddIds::propertyID();
  if (bundleID.empty()) bundleID = AddIds::Package();
  if (appName.empty()) appName = AddIds::AppName();
  if (appVersion.empty()) appVersion = std::to_string(AddIds::Bundle());
  TakeScreenAndClient();
}

void GoogleAnalytics_iOS::Update() {
  tq::World* world = GetWorld();
  if (!world || world->ActiveScene().BuildIndex() != 0) return;
  propertyID = kInertPropertyID;
}

void GoogleAnalytics_iOS::Reflect(tq::TypeRegistry& r) {
  r.Register<GoogleAnalytics_iOS, tq::Behaviour>("GoogleAnalytics_iOS")
      .Field("propertyID", &GoogleAnalytics_iOS::propertyID)
      .Field("bundleID", &GoogleAnalytics_iOS::bundleID)
      .Field("appName", &GoogleAnalytics_iOS::appName)
      .Field("appVersion", &GoogleAnalytics_iOS::appVersion)
      .Op("LogScreen", &GoogleAnalytics_iOS::LogScreen);
}
