/*
 * Claims the world's sender slot at creation and fills empty ids from the AddIds settings.
 */
#include "game/analytics/GoogleAnalytics_iOS.h"

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "game/ads/AddIds.h"

#include <string>

const WorldSlot<GoogleAnalytics_iOS> GoogleAnalytics_iOS::instance;

void GoogleAnalytics_iOS::Awake() {
  ClaimAsStoreSender(
      instance, StoreIds{AddIds::propertyID(), AddIds::Package(), AddIds::AppName(), std::to_string(AddIds::Bundle())});
}

void GoogleAnalytics_iOS::Update() {
  tq::World* world = GetWorld();
  if (!world || world->ActiveScene().BuildIndex() != 0) return;
  // Repeated on each update while scene 0 is active. Nothing here puts the earlier id back, so
  // later scenes keep the inert one.
  propertyID = kInertPropertyID;
}

void GoogleAnalytics_iOS::Reflect(tq::TypeRegistry& r) {
  ReflectStoreSender<GoogleAnalytics_iOS>(r, "GoogleAnalytics_iOS");
}
