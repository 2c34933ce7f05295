#pragma once
// Marks the object of the native-ad test scene; it has no fields and no behaviour.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class AdmobNative final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);
};
