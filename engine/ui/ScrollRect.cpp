/*
 * Moves the content by changing its anchoredPosition, while limits are measured between screen
 * rectangles in pixels and converted back to the units of the content's parent. Drag and wheel
 * events go through MoveContent(), which ends in Clamp(). UpdateScroll() then runs once per frame:
 * during a drag it measures the content's speed, afterwards it glides on with that speed, and in
 * both cases it clamps again. One pointer owns a drag from OnBeginDrag() until its own OnEndDrag()
 * or until the component is disabled.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectSpace.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tq {

namespace {

// Content bounds as the viewport sees them: content smaller than the viewport counts as the
// viewport's size, grown about the content's pivot, so it settles where its pivot says.
Rect EffectiveContent(const Rect& content, const Rect& view, glm::vec2 pivot) {
  Rect r = content;
  for (int axis = 0; axis < 2; ++axis) {
    const float size = content.Size()[axis], viewSize = view.Size()[axis];
    if (size >= viewSize) continue;
    // Content 60 wide in a view 100 wide is widened by 40. With pivot 0 the extra lies to the
    // right, so the left edges line up; with pivot 1 the right edges do, and 0.5 centres it.
    const float grow = viewSize - size;
    if (axis == 0) {
      r.x -= grow * pivot.x;
      r.width = viewSize;
    } else {
      r.y -= grow * pivot.y;
      r.height = viewSize;
    }
  }
  return r;
}

} // namespace

RectTransform* ScrollRect::Viewport() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetGameObject().GetComponent<RectTransform>();
}

glm::vec2 ScrollRect::ParentUnitsPerPixel() const {
  const RectTransform* c = content.Get();
  const GameObject* parent = c ? c->GetGameObject().Parent() : nullptr;
  // The parent's scale is used because anchoredPosition is in the parent's units; the content's
  // own scale must not enter. A zero scale yields 0, so no movement instead of a division by zero.
  const glm::vec2 scale = parent ? RectSpace::Of(*parent).scale : glm::vec2(1.0f);
  return {scale.x != 0.0f ? 1.0f / scale.x : 0.0f, scale.y != 0.0f ? 1.0f / scale.y : 0.0f};
}

glm::vec2 ScrollRect::ClampOffset() const {
  const RectTransform* c = content.Get();
  const RectTransform* v = Viewport();
  if (!c || !v) return glm::vec2(0.0f);
  const Rect view = v->ScreenRect();
  const Rect bounds = EffectiveContent(c->ScreenRect(), view, c->pivot);
  glm::vec2 offset(0.0f);
  for (int axis = 0; axis < 2; ++axis) {
    if (axis == 0 ? !horizontal : !vertical) continue;
    const float gapLow = bounds.Min()[axis] - view.Min()[axis];  // > 0: content starts inside
    const float gapHigh = view.Max()[axis] - bounds.Max()[axis]; // > 0: content ends inside
    // The bounds are at least as large as the view, so apart from rounding only one gap can be
    // positive. Content starting 15 pixels inside the view gets -15. The small tolerance ignores
    // rounding residue.
    if (gapLow > 0.001f)
      offset[axis] = -gapLow;
    else if (gapHigh > 0.001f)
      offset[axis] = gapHigh;
  }
  return offset * ParentUnitsPerPixel();
}

void ScrollRect::Clamp() {
  if (RectTransform* c = content.Get()) c->anchoredPosition += ClampOffset();
}

void ScrollRect::MoveContent(glm::vec2 delta) {
  RectTransform* c = content.Get();
  if (!c) return;
  if (!horizontal) delta.x = 0.0f;
  if (!vertical) delta.y = 0.0f;
  c->anchoredPosition += delta;
  Clamp();
}

glm::vec2 ScrollRect::NormalizedPosition() const {
  const RectTransform* c = content.Get();
  const RectTransform* v = Viewport();
  if (!c || !v) return glm::vec2(0.0f);
  const Rect view = v->ScreenRect();
  const Rect bounds = c->ScreenRect();
  glm::vec2 out(0.0f);
  for (int axis = 0; axis < 2; ++axis) {
    // Content 300 wide in a view of 100 has a slack of 200, so 50 pixels scrolled past the left
    // edge reads 0.25. Without slack there is nothing to divide by, and the answer is just 0 or 1.
    const float slack = bounds.Size()[axis] - view.Size()[axis];
    const float scrolled = view.Min()[axis] - bounds.Min()[axis];
    out[axis] = slack > 0.001f ? std::clamp(scrolled / slack, 0.0f, 1.0f) : (scrolled > 0.0f ? 1.0f : 0.0f);
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
  RectTransform* c = content.Get();
  const RectTransform* v = Viewport();
  // NaN would pass through std::clamp and stay in anchoredPosition for good.
  if (!c || !v || std::isnan(position.x) || std::isnan(position.y)) return;
  const Rect view = v->ScreenRect();
  const Rect bounds = c->ScreenRect();
  glm::vec2 offsetPixels(0.0f);
  for (int axis = 0; axis < 2; ++axis) {
    const float slack = bounds.Size()[axis] - view.Size()[axis];
    if (slack <= 0.0f) continue;
    // The inverse of NormalizedPosition(): with a slack of 200, position 0.25 puts the content's
    // minimum edge 50 pixels below the view's.
    const float wantedMin = view.Min()[axis] - std::clamp(position[axis], 0.0f, 1.0f) * slack;
    offsetPixels[axis] = wantedMin - bounds.Min()[axis];
  }
  c->anchoredPosition += offsetPixels * ParentUnitsPerPixel();
  m_velocity = glm::vec2(0.0f);
}

// The other axis is fed its current value to hold it in place, but a glide ends on both axes.
void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }

void ScrollRect::UpdateScroll(float unscaledDelta) {
  RectTransform* c = content.Get();
  if (!c) return;
  if (m_dragging) {
    if (unscaledDelta > 0.0f) {
      // Speed is taken from how far the content really moved, so pulling against an end builds up
      // none.
      const glm::vec2 frameVelocity = (c->anchoredPosition - m_previousContent) / unscaledDelta;
      // Blends towards the newest speed with a weight tied to time: 0.2 at 0.02 s, all of it from
      // 0.1 s on. A finger resting before release therefore lets the speed fade.
      m_velocity = m_velocity + (frameVelocity - m_velocity) * std::min(unscaledDelta * 10.0f, 1.0f);
    }
  } else if (inertia && unscaledDelta > 0.0f && m_velocity != glm::vec2(0.0f)) {
    const glm::vec2 before = c->anchoredPosition;
    MoveContent(m_velocity * unscaledDelta);
    // Running into an end stops the glide along that axis.
    const glm::vec2 moved = c->anchoredPosition - before;
    // At 600 units per second and 0.02 s the step is 12; an axis that moved less than 6 counts as
    // blocked.
    for (int axis = 0; axis < 2; ++axis)
      if (std::abs(moved[axis]) < std::abs(m_velocity[axis] * unscaledDelta) * 0.5f) m_velocity[axis] = 0.0f;
    // The power makes the decay independent of frame rate: at 0.135, two half-second steps keep
    // about 0.367 each, together 0.135 again.
    m_velocity *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), unscaledDelta);
    // Exponential decay only creeps towards zero, so a glide below 1 unit per second is ended
    // here.
    if (glm::length(m_velocity) < 1.0f) m_velocity = glm::vec2(0.0f);
  } else {
    m_velocity = glm::vec2(0.0f);
  }
  // Also runs when nothing scrolls, which brings the content back after a change of its size or
  // the viewport's.
  Clamp();
  // Must come last: the next frame's speed then covers the drag events that arrive in between.
  m_previousContent = c->anchoredPosition;
}

bool ScrollRect::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::Drag || kind == PointerEventKind::Scroll;
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
  RectTransform* c = content.Get();
  // A second pointer cannot take over a running drag.
  if (!c || m_dragging) return;
  m_dragging = true;
  m_dragPointer = e.pointerId;
  // From where the finger landed, so the content stays under it across the drag threshold.
  m_dragStartPointer = e.pressPosition;
  m_dragStartContent = c->anchoredPosition;
  m_previousContent = c->anchoredPosition;
  m_velocity = glm::vec2(0.0f);
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  RectTransform* c = content.Get();
  if (!c || !m_dragging || e.pointerId != m_dragPointer) return;
  // Measured from the start of the drag, not summed from deltas, so content held at an end moves
  // again only once the finger is back where it hit that end. At scale 2, 60 pixels of finger
  // travel are 30 units.
  const glm::vec2 wanted = m_dragStartContent + (e.position - m_dragStartPointer) * ParentUnitsPerPixel();
  MoveContent(wanted - c->anchoredPosition);
}

void ScrollRect::OnEndDrag(const PointerEvent& e) {
  // The velocity is left as it is, for UpdateScroll() to glide on.
  if (e.pointerId == m_dragPointer) m_dragging = false;
}

void ScrollRect::OnScroll(const PointerEvent& e) {
  // Positive wheel y moves the content down, which shows what lies above.
  glm::vec2 delta(e.scrollDelta.x, -e.scrollDelta.y);
  // A vertical-only list scrolls with either wheel axis.
  if (vertical && !horizontal && std::abs(delta.x) > std::abs(delta.y)) delta = {0.0f, delta.x};
  // The mirrored case: a horizontal-only list takes the already flipped y, so wheel y of 1 moves
  // the content left.
  if (horizontal && !vertical && std::abs(delta.y) > std::abs(delta.x)) delta = {delta.y, 0.0f};
  m_velocity = glm::vec2(0.0f);
  MoveContent(delta * scrollSensitivity);
}

void ScrollRect::OnDisable() {
  // If the flag stayed set with no end event to follow, OnBeginDrag() would refuse later drags.
  m_dragging = false;
  m_velocity = glm::vec2(0.0f);
}

void ScrollRect::Reflect(TypeRegistry& r) {
  r.Register<ScrollRect, Behaviour>("ScrollRect")
      .Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .Op("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition)
      .Op("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition)
      .Op("StopMovement", &ScrollRect::StopMovement);
}

} // namespace tq
