#pragma once
// Draws a coloured outline around every renderer on its object and its children while it is
// enabled (an inverted hull pushed out by `outlineWidth` pixels, so the width is the same near
// and far).

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"

namespace tq {

class TypeRegistry;

class OutlineEffect final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  Color outlineColor{1.0f, 0.85f, 0.2f, 1.0f};
  /// Pixels.
  float outlineWidth = 4.0f;
};

} // namespace tq
