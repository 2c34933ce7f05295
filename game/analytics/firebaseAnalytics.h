#pragma once
// Marks where Firebase is set up; it has no state and no behaviour of its own.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class firebaseAnalytics final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);
};
