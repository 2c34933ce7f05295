#pragma once
// A tutorial hint shown the first time its step is reached and never again on this device: the
// preference key `prefs` records that it was shown (1). While its object is active, any tap or
// click anywhere hides it.

#include "engine/core/Behaviour.h"

#include <string>

namespace tq {
class TypeRegistry;
} // namespace tq

class Guide final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::string prefs; ///< preference key of the shown flag (scene configuration)

  /// Shows the hint and records it when it was never shown, else hides it. Event lists.
  void CheckGuide();

  void Update() override;
};
