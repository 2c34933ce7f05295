/*
 * Tracks by id which pointers are over a widget and which hold it, and derives the visual state
 * from these two lists. Pointer events only edit the lists; CurrentState() works out the state
 * when asked, and UpdateVisualState() turns it into a tint on the target graphic. The lists are
 * kept while the widget is not interactable, and only disabling the component empties them.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace tq {

namespace {
void AddId(std::vector<int>& ids, int id) {
  // Each id is listed once, so a single exit or release clears it; removing an absent id does
  // nothing.
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}
void RemoveId(std::vector<int>& ids, int id) { std::erase(ids, id); }
} // namespace

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::Of(GetGameObject()).interactable; }

Selectable::State Selectable::CurrentState() const {
  if (!IsInteractable()) return State::Disabled;
  // The same pointer must both hold the widget and be over it. If finger 1 pressed and slid off
  // while finger 2 is over it, the result is Highlighted, although IsPressed() is still true.
  const bool pressedInside = std::any_of(m_pressing.begin(), m_pressing.end(), [this](int id) {
    return std::find(m_hovering.begin(), m_hovering.end(), id) != m_hovering.end();
  });
  if (pressedInside) return State::Pressed;
  if (IsHovered()) return State::Highlighted;
  return State::Normal;
}

Graphic* Selectable::TargetGraphic() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetGameObject().GetComponent<Graphic>();
}

void Selectable::UpdateVisualState() {
  Graphic* g = TargetGraphic();
  if (!g) return;
  if (transition != SelectionTransition::ColorTint) {
    // Replaces a tint left over from a time when the transition was ColorTint.
    g->SetTransitionTint(Color::White());
    return;
  }
  Color tint = colors.normalColor;
  switch (CurrentState()) {
  case State::Normal:
    tint = colors.normalColor;
    break;
  case State::Highlighted:
    tint = colors.highlightedColor;
    break;
  case State::Pressed:
    tint = colors.pressedColor;
    break;
  case State::Disabled:
    tint = colors.disabledColor;
    break;
  }
  // The multiplier scales alpha too. A channel of 0.8 times 1.5 would be 1.2 and is capped at 1.
  const float m = colors.colorMultiplier;
  g->SetTransitionTint(
      {std::min(tint.r * m, 1.0f), std::min(tint.g * m, 1.0f), std::min(tint.b * m, 1.0f), std::min(tint.a * m, 1.0f)});
}

bool Selectable::HandlesPointer(PointerEventKind kind) const {
  // Click, Drag and Scroll are declined, so a drag or wheel step on a plain Selectable can go to
  // an ancestor such as a ScrollRect.
  return kind == PointerEventKind::Enter || kind == PointerEventKind::Down || kind == PointerEventKind::Up;
}

void Selectable::OnPointerEnter(const PointerEvent& e) { AddId(m_hovering, e.pointerId); }
void Selectable::OnPointerExit(const PointerEvent& e) { RemoveId(m_hovering, e.pointerId); }
void Selectable::OnPointerDown(const PointerEvent& e) { AddId(m_pressing, e.pointerId); }
void Selectable::OnPointerUp(const PointerEvent& e) { RemoveId(m_pressing, e.pointerId); }

void Selectable::OnDisable() {
  // Dropping the ids keeps a widget enabled again later from showing as hovered or pressed by
  // pointers long gone.
  m_hovering.clear();
  m_pressing.clear();
  if (Graphic* g = TargetGraphic()) g->SetTransitionTint(Color::White());
}

void Selectable::Reflect(TypeRegistry& r) {
  r.Register<Selectable, Behaviour>("Selectable")
      .Field("interactable", &Selectable::interactable)
      .Field("transition", &Selectable::transition)
      .Field("colors", &Selectable::colors)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Op("SetInteractable", &Selectable::SetInteractable);
}

} // namespace tq
