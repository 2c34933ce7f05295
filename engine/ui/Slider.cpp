/*
 * Keeps one stored value in step with code calls, pointer input and the fill and handle that show
 * it. Value and pointer sets pass through Set, while the range and rounding setters go straight to
 * Apply, which stores, redraws and then notifies. The raw field may lie outside the range until
 * Awake or a setter writes it back, so reads go through ClampValue.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>

namespace tq {

float Slider::ClampValue(float v) const {
  // std::clamp needs its lower bound first, so sorting the two lets minValue exceed maxValue.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::nearbyint(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  // std::clamp passes NaN through, and a stored NaN differs even from itself, so Apply would see a
  // change on every later set.
  if (std::isnan(v)) {
    Log::Warning("Slider '{}': refused a value that is not a number", GetGameObject().Name());
    return;
  }
  Apply(Value(), ClampValue(v), notify);
}

void Slider::Apply(float before, float after, bool notify) {
  // Written even when nothing changed: a raw 5 with a maximum of 1 already reads as 1, so
  // SetValue(1) corrects the field without an event.
  value = after;
  if (after == before) return;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(Arg{after});
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::NormalizedValue() const {
  if (minValue == maxValue) return 0.0f;
  return std::clamp((Value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return Set(t, true);
  SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetMinValue(float v) {
  // Read before the bound moves, because Value() depends on it. Raising the minimum from 0 to 0.5
  // turns 0.2 into 0.5 and fires; lowering it again leaves 0.5.
  const float before = Value();
  minValue = v;
  Apply(before, Value(), true);
}

void Slider::SetMaxValue(float v) {
  const float before = Value();
  maxValue = v;
  Apply(before, Value(), true);
}

void Slider::SetWholeNumbers(bool on) {
  const float before = Value();
  wholeNumbers = on;
  Apply(before, Value(), true);
}

int Slider::Axis() const {
  return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const {
  return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

void Slider::UpdateVisuals() {
  const int axis = Axis();
  const float t = NormalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    glm::vec2 lo(0.0f), hi(1.0f);
    auto* image = fill->GetGameObject().GetComponent<UiImage>();
    if (image && image->type == ImageType::Filled) {
      // The anchors stay at the full 0..1 here, since narrowing them as well would apply t twice.
      image->fillAmount = t;
    } else if (Reversed()) {
      lo[axis] = 1.0f - t;
    } else {
      hi[axis] = t;
    }
    fill->anchorMin = lo;
    fill->anchorMax = hi;
  }
  if (RectTransform* handle = handleRect.Get()) {
    glm::vec2 lo(0.0f), hi(1.0f);
    lo[axis] = hi[axis] = Reversed() ? 1.0f - t : t;
    handle->anchorMin = lo;
    handle->anchorMax = hi;
  }
}

void Slider::UpdateVisualState() {
  Selectable::UpdateVisualState();
  UpdateVisuals();
}

bool Slider::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::Drag || Selectable::HandlesPointer(kind);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) MoveTo(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
  if (IsInteractable()) MoveTo(e.position);
}

void Slider::MoveTo(glm::vec2 screen) {
  const RectTransform* area = nullptr;
  // Anchors are fractions of the parent, so the pointer is measured against the parent's
  // rectangle, the handle's first.
  for (const RectTransform* part : {handleRect.Get(), fillRect.Get()}) {
    if (!part || !part->GetGameObject().Parent()) continue;
    if ((area = part->GetGameObject().Parent()->GetComponent<RectTransform>())) break;
  }
  if (!area) area = GetGameObject().GetComponent<RectTransform>();
  if (!area) return;
  const Rect r = area->ScreenRect();
  const int axis = Axis();
  if (r.Size()[axis] <= 0.0f) return;
  // With a left edge at 100 and a width of 200, a press at 150 gives 0.25, or 0.75 when reversed.
  float t = (screen[axis] - r.Min()[axis]) / r.Size()[axis];
  if (Reversed()) t = 1.0f - t;
  SetNormalizedValue(t);
}

// Assigns the field directly, so limiting the configured start value fires no event.
void Slider::Awake() { value = ClampValue(value); }

void Slider::OnEnable() { UpdateVisuals(); }

void Slider::Reflect(TypeRegistry& r) {
  r.Register<Slider, Selectable>("Slider")
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("value", &Slider::value)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("direction", &Slider::direction)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("onValueChanged", &Slider::onValueChanged)
      .Op("SetValue", &Slider::SetValue)
      .Op("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Op("SetNormalizedValue", &Slider::SetNormalizedValue)
      .Op("SetMinValue", &Slider::SetMinValue)
      .Op("SetMaxValue", &Slider::SetMaxValue)
      .Op("SetWholeNumbers", &Slider::SetWholeNumbers);
}

} // namespace tq
