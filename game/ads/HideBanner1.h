#pragma once
// Keeps the one-shot flag "Hbannerr" of the object named "1" while a top banner is used.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class HideBanner1 final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void OnEnable() override;
  void Update() override;
};
