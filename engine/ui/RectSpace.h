#pragma once
// The placement of one UI rectangle on screen: a local coordinate system (pivot at the origin,
// canvas units) and the scale-and-offset mapping from it to screen pixels. Layout walks down
// the tree with Child(); RectTransform queries build the chain on demand with Of().
// Rotation is not part of UI layout, so the mapping is a per-axis scale and an offset.

#include "engine/ui/Rect.h"

#include <glm/vec2.hpp>

namespace tq {

class GameObject;
class RectTransform;

struct RectSpace {
  glm::vec2 offset{0.0f}; ///< screen position of the local origin, pixels
  glm::vec2 scale{1.0f};  ///< screen pixels per local unit, per axis
  Rect local;             ///< the rectangle in local units

  /// The whole screen at one unit per pixel (parent of objects outside any canvas).
  static RectSpace Screen();
  /// A root canvas: the screen at `scaleFactor` pixels per canvas unit.
  static RectSpace CanvasRoot(float scaleFactor);
  /// The space of an object, from its topmost canvas (or the screen) down to it.
  static RectSpace Of(const GameObject& object);

  /// The space of a child placed by `rect` with its Transform's local `scale` (x, y used).
  RectSpace Child(const RectTransform& rect, glm::vec2 localScale) const;
  /// Same, for a child without RectTransform: the parent's rectangle unchanged.
  RectSpace Child() const { return *this; }

  glm::vec2 ToScreen(glm::vec2 p) const { return offset + scale * p; }
  /// Screen pixels to local units; an axis of zero scale maps to 0.
  glm::vec2 ToLocal(glm::vec2 screen) const;
  Rect ToScreen(const Rect& r) const { return Rect::FromMinMax(ToScreen(r.Min()), ToScreen(r.Max())); }
  /// This rectangle on screen.
  Rect ScreenRect() const { return ToScreen(local); }
};

} // namespace tq
