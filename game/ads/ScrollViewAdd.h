#pragma once
// Watches for an app item under it: `AdLoaded` is true while its first child is a more-apps tile
// copy, which it keeps shown.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class ScrollViewAdd final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  bool AdLoaded = false;
  void Update() override;
};
