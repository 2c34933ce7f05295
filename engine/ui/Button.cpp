/*
 * Turns the pointer events that Selectable tracks into click, press and release events, with
 * m_held pairing each press with one release.
 */
#include "engine/ui/Button.h"

#include "engine/reflect/TypeRegistry.h"

namespace tq {

bool Button::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::Click || Selectable::HandlesPointer(kind);
}

void Button::OnPointerDown(const PointerEvent& e) {
  Selectable::OnPointerDown(e);
  if (m_held || !IsInteractable()) return;
  // Set before the listeners run, so one that disables the button still gets its onRelease through
  // OnDisable.
  m_held = true;
  onPress.Invoke();
}

void Button::OnPointerUp(const PointerEvent& e) {
  Selectable::OnPointerUp(e);
  if (!IsPressed()) Release();
}

void Button::OnPointerClick(const PointerEvent&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnDisable() {
  Selectable::OnDisable();
  Release();
}

void Button::Release() {
  if (!m_held) return;
  // Cleared first, so a listener that leads back here cannot fire onRelease twice.
  m_held = false;
  onRelease.Invoke();
}

void Button::Reflect(TypeRegistry& r) {
  r.Register<Button, Selectable>("Button")
      .Field("onClick", &Button::onClick)
      .Field("onPress", &Button::onPress)
      .Field("onRelease", &Button::onRelease);
}

} // namespace tq
