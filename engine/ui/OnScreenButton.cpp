/*
 * Merges several pointers into one virtual button by keeping the ids that hold it. The button is
 * set only when the list goes from empty to one id or back to empty, so a second finger neither
 * presses it again nor releases it early.
 */
#include "engine/ui/OnScreenButton.h"

#include "engine/input/VirtualInput.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

namespace tq {

bool OnScreenButton::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::Down || kind == PointerEventKind::Up;
}

void OnScreenButton::OnPointerDown(const PointerEvent& e) {
  if (std::find(m_pointers.begin(), m_pointers.end(), e.pointerId) != m_pointers.end()) return;
  m_pointers.push_back(e.pointerId);
  if (m_pointers.size() == 1) VirtualInput::SetButton(buttonName, true);
}

void OnScreenButton::OnPointerUp(const PointerEvent& e) {
  const bool wasHeld = IsHeld();
  std::erase(m_pointers, e.pointerId);
  // An Up for an unknown pointer, or one arriving after OnDisable emptied the list, sends no
  // second release.
  if (wasHeld && !IsHeld()) VirtualInput::SetButton(buttonName, false);
}

void OnScreenButton::OnDisable() {
  if (!IsHeld()) return;
  m_pointers.clear();
  VirtualInput::SetButton(buttonName, false);
}

void OnScreenButton::Reflect(TypeRegistry& r) {
  r.Register<OnScreenButton, Behaviour>("OnScreenButton").Field("buttonName", &OnScreenButton::buttonName);
}

} // namespace tq
