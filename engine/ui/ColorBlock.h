#pragma once
// The tints a widget's colour transition puts on its target graphic, one per state.

#include "engine/core/Color.h"

namespace tq {

struct ColorBlock {
  using IsFieldRecord = void;

  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f}; ///< a pointer is over it
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};     ///< held down with the pointer over it
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};    ///< not interactable
  float colorMultiplier = 1.0f;                      ///< scales the tint's rgb and alpha
};

} // namespace tq
