#pragma once
// Shows the banner overlay's second element once when no network banner is used, and hides
// the big in-house item.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class GoAwayAtEscapeKey final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void Update() override;
};
