/*
 * Turns the anchor-based placement of UI objects into a scale and offset that map local units to
 * screen pixels. Of() asks for the topmost canvas, recurses through the parents up to it, or past
 * the last parent to the screen, and applies Child() at each level on the way back down. Nothing
 * is kept between calls, so each query walks the whole chain and sees the current fields.
 */
#include "engine/ui/RectSpace.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace tq {

RectSpace RectSpace::Screen() {
  RectSpace s;
  s.local = Rect(0.0f, 0.0f, static_cast<float>(tq::Screen::Width()), static_cast<float>(tq::Screen::Height()));
  return s;
}

RectSpace RectSpace::CanvasRoot(float scaleFactor) {
  // The negated test also catches NaN, so the divisions below get a positive factor.
  if (!(scaleFactor > 0.0f)) scaleFactor = 1.0f;
  RectSpace s;
  s.scale = glm::vec2(scaleFactor);
  s.local = Rect(0.0f, 0.0f, static_cast<float>(tq::Screen::Width()) / scaleFactor,
                 static_cast<float>(tq::Screen::Height()) / scaleFactor);
  return s;
}

RectSpace RectSpace::Child(const RectTransform& rect, glm::vec2 localScale) const {
  const glm::vec2 parentMin = local.Min();
  const glm::vec2 parentSize = local.Size();
  // With a parent 200 wide, anchors 0.25 and 0.75 and a sizeDelta of 20, the width is 200 * 0.5 +
  // 20 = 120.
  const glm::vec2 size = parentSize * (rect.anchorMax - rect.anchorMin) + rect.sizeDelta;
  const glm::vec2 anchorAtPivot = rect.anchorMin + (rect.anchorMax - rect.anchorMin) * rect.pivot;
  const glm::vec2 pivotInParent = parentMin + parentSize * anchorAtPivot + rect.anchoredPosition;

  RectSpace child;
  child.offset = ToScreen(pivotInParent);
  // Local scale goes into the mapping, not into the size, so it acts about the pivot and carries
  // on to descendants.
  child.scale = scale * localScale;
  child.local = Rect(-rect.pivot.x * size.x, -rect.pivot.y * size.y, size.x, size.y);
  return child;
}

glm::vec2 RectSpace::ToLocal(glm::vec2 screen) const {
  const glm::vec2 d = screen - offset;
  return {scale.x != 0.0f ? d.x / scale.x : 0.0f, scale.y != 0.0f ? d.y / scale.y : 0.0f};
}

namespace {

// The space of `object`, placed top-down from `root` (its topmost canvas, or nullptr).
RectSpace SpaceBelow(const GameObject& object, const Canvas* root) {
  // Recursion stops at the canvas object, before its own RectTransform could be read.
  if (root && &object == &root->GetGameObject()) return RectSpace::CanvasRoot(root->ScaleFactor());
  const GameObject* parent = object.Parent();
  const RectSpace outer = parent ? SpaceBelow(*parent, root) : RectSpace::Screen();
  const auto* rt = object.GetComponent<RectTransform>();
  if (!rt) return outer.Child();
  const glm::vec3 s = object.GetTransform().LocalScale();
  return outer.Child(*rt, {s.x, s.y});
}

} // namespace

RectSpace RectSpace::Of(const GameObject& object) { return SpaceBelow(object, Canvas::RootOf(object)); }

} // namespace tq
