#pragma once
// Immediate-mode controls for test and debug panels, called from a behaviour's OnGUI: each call
// draws the control for this frame (over every canvas) and answers at once.
//
// Rectangles are in GUI coordinates: pixels from the top-left corner of the screen, y down, as
// GUI code is usually written (Rect{700, 150, 500, 70} is 150 px below the top edge).
// A button counts as clicked when a pointer that was pressed inside it is released inside it;
// Button returns true in the OnGUI pass of the frame of that release. Without a UiSystem
// nothing is drawn and Button returns false.

#include "engine/ui/Rect.h"

#include <string_view>

namespace tq {

class Gui {
public:
  /// Draws a button with a centred label; true in the frame it was clicked.
  static bool Button(const Rect& rect, std::string_view label);
  /// Draws a line of white text, left-aligned and vertically centred in `rect`; size in pixels.
  static void Label(const Rect& rect, std::string_view text, int fontSize = 20);
};

} // namespace tq
