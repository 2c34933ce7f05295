#pragma once
// Draws a coloured outline around every renderer on its object and its children while it is
// enabled (an inverted hull pushed out by `outlineWidth` pixels, so the width is the same near
// and far).

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"

namespace tq {

class OutlineEffect final : public Behaviour {
public:
  Color outlineColor{1.0f, 0.85f, 0.2f, 1.0f};
  /// Pixels.
  float outlineWidth = 4.0f;
};

} // namespace tq
