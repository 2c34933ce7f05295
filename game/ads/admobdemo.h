#pragma once
// Switches the "Test" scene between its two test panels with two immediate buttons.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace tq {
class GameObject;
class TypeRegistry;
} // namespace tq

class admobdemo final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  tq::Ref<tq::GameObject> ShowGameAds;  ///< the game-ads panel
  tq::Ref<tq::GameObject> ShowIndieAds; ///< the in-house panel

  void OnGUI() override;
};
