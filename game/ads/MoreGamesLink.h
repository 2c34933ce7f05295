#pragma once
// A "More games" button of the in-house overlays: opens the maker's other apps through the
// entry point (the developer page, or the game's own page in an Amazon build).

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class MoreGamesLink final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);
  void Open();
};
