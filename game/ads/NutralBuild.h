#pragma once
// The neutral build switch: when disabled it turns every in-house promotion, the top banner
// and the rating prompt off for the rest of the run and removes the overlays.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class NutralBuild final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void OnDisable() override;
};
