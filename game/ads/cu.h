#pragma once
// Reports the milestone "level_3" to Firebase 5 s after its scene starts.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class cu final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void Start() override;
  void callnow();
};
