#pragma once
// Pushes the banner overlay behind the first screen once ("disapleit" = 0), and after a second
// brings it forward again and closes the screen three levels above.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class disapleit final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void Start() override;
  void disable();
};
