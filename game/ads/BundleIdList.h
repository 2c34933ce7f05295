#pragma once
// The apps the more-apps page has shown in this scene: `urls` every one shown, `onlyOnDisplay`
// those shown and not tapped since. The last one created is `instance`.

#include "engine/core/Behaviour.h"
#include "game/core/WorldSlot.h"

#include <string>
#include <vector>

namespace tq {
class TypeRegistry;
}

class BundleIdList final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  static const WorldSlot<BundleIdList> instance;

  std::vector<std::string> urls;
  std::vector<std::string> onlyOnDisplay;

  void Awake() override;

  static bool Contains(const std::vector<std::string>& list, const std::string& id);
};
