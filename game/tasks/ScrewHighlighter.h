#pragma once
// Gives a screw its outline back whenever the screw is put away: the tap router switches the
// outline off on the tapped screw, and a screw shown again later should offer itself again.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class ScrewHighlighter final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  void OnDisable() override;
};
