#pragma once
// One app of the cross-promotion descriptor.

#include <string>

struct AppItem {
  std::string AppTitle; ///< display name
  std::string IconUrl;  ///< address of its PNG icon
  std::string Id;       ///< package identifier in the store
};
