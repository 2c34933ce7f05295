#pragma once
// Deactivates its own object at start (a placeholder kept in the scene's layout).

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class disable_em final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void Start() override;
};
