#pragma once
// Marks that a banner-hiding object exists ("Hbanner" = 1) and names it in the log.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class Hbanner final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void Awake() override;
};
