#pragma once
// What the more-apps list view receives for one item: the icon, the title and the tap action.

#include <functional>
#include <memory>
#include <string>

namespace tq {
class Sprite;
}

struct ItemContainer {
  std::shared_ptr<tq::Sprite> sprite; ///< none: the item shows without an icon
  std::string appName;                ///< for analytics; the item shows only the icon
  std::function<void()> btnAction;
};
