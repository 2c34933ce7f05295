#pragma once
// The ad test scene's in-house panel: immediate buttons for the panel banner, the Amazon call and
// the native-ad scene ("Show_Admob" is a heading without an action).

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class ShowIndieAds final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);
  void OnGUI() override;
};
