#pragma once
// Where a UI object sits inside its parent's rectangle, in the way UI designers expect:
//
//   anchorMin/anchorMax  corners of the anchor box, as fractions of the parent rectangle
//                        (equal anchors pin a point, different ones stretch with the parent)
//   pivot                the point of this rectangle (fractions of its size) that is placed,
//                        and that scaling keeps still
//   anchoredPosition     the pivot's offset from the anchor point (the anchor box interpolated
//                        at the pivot), canvas units
//   sizeDelta            the size minus the anchor box's size, canvas units (the plain size when
//                        the anchors meet)
//
// Canvas units are reference pixels of the canvas (see Canvas); the object's Transform adds only
// its local scale (x, y) about the pivot, rotation and position of the Transform are not used.
// An object without a RectTransform takes its parent's rectangle as it is.
// Every UI object carries one next to its Transform; a canvas's own one is ignored (the canvas
// always fills the screen).

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

#include <glm/vec2.hpp>

namespace tq {

class GameObject;

class TypeRegistry;

class RectTransform final : public Component {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  enum class Axis { Horizontal, Vertical };

  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  /// The rectangle on screen, pixels, origin at the bottom-left, y up; computed from the current
  /// fields up the parent chain and the screen size, so it is right at any time of the frame.
  Rect ScreenRect() const;
  /// The rectangle in its own units with the pivot at the origin.
  Rect LocalRect() const;
  /// The parent's rectangle in the parent's units (the canvas's reference area at the top).
  Rect ParentRect() const;
  /// A screen point (pixels, y up) in this rectangle's own units (pivot at the origin).
  glm::vec2 ScreenToLocalPoint(glm::vec2 screen) const;
  /// A point in own units to screen pixels.
  glm::vec2 LocalToScreenPoint(glm::vec2 local) const;

  /// Sets the size along one axis, canvas units, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Lower-left corner relative to the lower-left anchor, canvas units.
  glm::vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  /// Upper-right corner relative to the upper-right anchor, canvas units.
  glm::vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
  /// Moves the lower-left corner, keeping the upper-right one.
  void SetOffsetMin(glm::vec2 offset);
  /// Moves the upper-right corner, keeping the lower-left one.
  void SetOffsetMax(glm::vec2 offset);
  /// Anchors 0..1 and zero offsets: fill the parent.
  void Stretch();

  /// The object's RectTransform, added first when it has none.
  static RectTransform& Ensure(GameObject& object);
};

} // namespace tq
