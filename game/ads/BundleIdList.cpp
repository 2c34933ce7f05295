/*
 * Publishes a more-apps record as the world's instance and offers a linear search through its
 * lists.
 */
#include "game/ads/BundleIdList.h"

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

const WorldSlot<BundleIdList> BundleIdList::instance;

void BundleIdList::Awake() {
  // No earlier holder is looked for, so a newer copy simply takes over the slot.
  if (tq::World* world = GetWorld()) WorldSlot<BundleIdList>::Set(*world, this);
}

bool BundleIdList::Contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

void BundleIdList::Reflect(tq::TypeRegistry& r) { r.Register<BundleIdList, tq::Behaviour>("BundleIdList"); }
