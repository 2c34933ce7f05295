#pragma once
// Makes its rectangle fill its anchors (both corner offsets zero) at start.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class LevelAdSet final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);
  void Start() override;
};
