#include "engine/ui/Toggle.h"

namespace tq {

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  isOn = on;
  ShowGraphic();
  onValueChanged.Invoke(Arg{on});
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  ShowGraphic();
}

bool Toggle::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::Click || Selectable::HandlesPointer(kind);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  Flip();
}

void Toggle::UpdateVisualState() {
  Selectable::UpdateVisualState();
  ShowGraphic();
}

void Toggle::OnEnable() { ShowGraphic(); }

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetRendererAlpha(isOn ? 1.0f : 0.0f);
}

} // namespace tq
