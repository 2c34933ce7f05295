#include "game/analytics/GoogleAnalytics.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddIds.h"

#include <string>

const WorldSlot<GoogleAnalytics> GoogleAnalytics::instance;

void GoogleAnalytics::Awake() {
  tq::World* world = GetWorld();
  if (!world) return;
  if (instance.Get()) {
    world->DestroyImmediate(GetGameObject());
    return;
  }
  SurviveSceneLoads();
  WorldSlot<GoogleAnalytics>::Set(*world, this);
  // Filled at the creation step, not the start step: a mission reports its start from the
  // start steps of the level, and a hit sent before this one started would go out empty.
  TakeSettings();
}

void GoogleAnalytics::TakeSettings() {
  bundleID = AddIds::Package();
  appName = AddIds::AppName();
  if (tq::PlayerPrefs::GetInt("AmazonAds", 0) == 1) {
    propertyID = AddIds::AmazonPropertyID();
    appVersion = std::to_string(AddIds::ABundle());
  } else {
    propertyID = AddIds::propertyID();
    appVersion = std::to_string(AddIds::Bundle()); // the version code, not the version name
  }
  TakeScreenAndClient();
}

void GoogleAnalytics::Reflect(tq::TypeRegistry& r) {
  r.Register<GoogleAnalytics, tq::Behaviour>("GoogleAnalytics").Op("LogScreen", &GoogleAnalytics::LogScreen);
}
