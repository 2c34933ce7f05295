#pragma once
// The cross-promotion descriptor: its version and the apps in the order the file lists them.

#include "game/ads/AppItem.h"

#include <cstdint>
#include <vector>

struct MoreAppsDescriptor {
  std::int32_t AppsCount = 0; ///< Items.size()
  std::int32_t Version = 0;   ///< 1 or more replaces a cached descriptor
  std::vector<AppItem> Items;
};
