/*
 * Keeps an on/off value and its graphic in step: a click goes through Flip to SetIsOn, which
 * stores the value, sets the graphic's alpha to 1 or 0 and then fires the event.
 */
#include "engine/ui/Toggle.h"

#include "engine/reflect/TypeRegistry.h"

namespace tq {

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  isOn = on;
  ShowGraphic();
  // Fired last, so listeners find value and graphic already updated; one that sets the same value
  // again stops at the check above.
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

void Toggle::Reflect(TypeRegistry& r) {
  r.Register<Toggle, Selectable>("Toggle")
      .Field("isOn", &Toggle::isOn)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Op("SetIsOn", &Toggle::SetIsOn)
      .Op("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
      .Op("Flip", &Toggle::Flip);
}

} // namespace tq
