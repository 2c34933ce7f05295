/*
 * Claims the Amazon sender's slot with the ids from AddIds, through the shared base. While the
 * scene with build index 0 is active, Update swaps in the inert id if "AmazonAds" is 0; nothing in
 * Update puts the real one back.
 */
#include "game/analytics/GoogleAnalytics_Amazon.h"

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "game/ads/AddIds.h"

#include <string>

const WorldSlot<GoogleAnalytics_Amazon> GoogleAnalytics_Amazon::instance;

void GoogleAnalytics_Amazon::Awake() {
  ClaimAsStoreSender(instance, StoreIds{AddIds::AmazonPropertyID(), AddIds::APackage(), AddIds::AAppName(),
                                        std::to_string(AddIds::ABundle())});
}

void GoogleAnalytics_Amazon::Update() {
  tq::World* world = GetWorld();
  if (!world || world->ActiveScene().BuildIndex() != 0) return;
  if (tq::PlayerPrefs::GetInt("AmazonAds", 0) == 0) propertyID = kInertPropertyID;
}

void GoogleAnalytics_Amazon::Reflect(tq::TypeRegistry& r) {
  ReflectStoreSender<GoogleAnalytics_Amazon>(r, "GoogleAnalytics_Amazon");
}
