#pragma once
// A one-shot gauge filler on a slider object: shown, the slider jumps by 300 per second of the
// frame it appears in; hidden, it empties.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class MantianSpeed final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr float kFillRate = 300.0f;

  void OnEnable() override;
  void OnDisable() override;
};
