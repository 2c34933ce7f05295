/*
 * Claims the world's sender slot for one store at creation, then checks on each update whether the
 * scene with build index 0 is active. There a stored "AmazonAds" of 1 swaps in the inert tracking
 * id; an absent key reads as 0 and leaves the id alone.
 */
#include "game/analytics/GoogleAnalytics_Android.h"

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "game/ads/AddIds.h"

#include <string>

const WorldSlot<GoogleAnalytics_Android> GoogleAnalytics_Android::instance;

void GoogleAnalytics_Android::Awake() {
  ClaimAsStoreSender(
      instance, StoreIds{AddIds::propertyID(), AddIds::Package(), AddIds::AppName(), std::to_string(AddIds::Bundle())});
}

void GoogleAnalytics_Android::Update() {
  tq::World* world = GetWorld();
  if (!world || world->ActiveScene().BuildIndex() != 0) return;
  if (tq::PlayerPrefs::GetInt("AmazonAds", 0) == 1) propertyID = kInertPropertyID;
}

void GoogleAnalytics_Android::Reflect(tq::TypeRegistry& r) {
  ReflectStoreSender<GoogleAnalytics_Android>(r, "GoogleAnalytics_Android");
}
