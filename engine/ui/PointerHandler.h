#pragma once
// Implemented by UI components that react to pointers. The event system sends each kind of event
// to the first active and enabled component, on the object hit or its nearest ancestor, that
// says it handles that kind; so a label inside a button still presses the button.
//
// Press order for one pointer: Down (on press), then Drag events once it has moved past the drag
// threshold (or at once, for handlers that turn the threshold off), then Up to the component
// that got Down, wherever the pointer is by then, and Click when it is released over the same
// component. When a drag begins on another component than the pressed one (a list scrolled by a
// finger that landed on one of its buttons), the pressed component gets Up and no Click.

#include "engine/ui/PointerEvent.h"

namespace tq {

enum class PointerEventKind { Enter, Down, Up, Click, Drag, Scroll };

class PointerHandler {
public:
  virtual ~PointerHandler() = default;
  /// Whether this component takes events of `kind` (Enter covers Exit, Drag covers Begin/End).
  virtual bool HandlesPointer(PointerEventKind kind) const = 0;
  /// False to start dragging on the first movement instead of after the threshold.
  virtual bool UsesDragThreshold() const { return true; }

  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  virtual void OnScroll(const PointerEvent&) {}
};

} // namespace tq
