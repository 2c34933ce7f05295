#pragma once
// A value between minValue and maxValue, shown by a fill and a handle and set by dragging.
//
// The value is always clamped to the range and, with wholeNumbers, rounded to the nearest whole
// number (halves to the even neighbour). `value` is the configured start value; read it through
// Value(), which applies the range even before the slider first ran. onValueChanged fires with
// the new value (a float) whenever SetValue actually changes it; scene entries marked "dynamic"
// receive it. The fill rectangle's anchors span the filled part (a Filled image as fill gets its
// fillAmount set instead), the handle's anchors sit at the value; both are laid out inside their
// parents, and a press or drag inside the handle's parent (else the fill's parent, else the
// slider) moves the value to the pointer.

#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace tq {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class TypeRegistry;

class Slider final : public Selectable {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  EventList onValueChanged;

  /// The value, clamped (and rounded) as configured.
  float Value() const { return ClampValue(value); }
  /// Sets the value (clamped, rounded); fires onValueChanged when it changed. NaN is refused
  /// with a warning.
  void SetValue(float v);
  /// Same without firing onValueChanged.
  void SetValueWithoutNotify(float v);
  /// The value as 0..1 of the range (0 when the range is empty).
  float NormalizedValue() const;
  void SetNormalizedValue(float t);
  /// Changing the range or the rounding re-clamps the value and fires when that changes it.
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);
  /// `v` limited to the range and rounded when whole numbers are on.
  float ClampValue(float v) const;

  /// Moves the fill and the handle to the value; the UI system calls it before layout.
  void UpdateVisuals();
  void UpdateVisualState() override;

  bool HandlesPointer(PointerEventKind kind) const override;
  bool UsesDragThreshold() const override { return false; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void Awake() override;
  void OnEnable() override;

private:
  void Set(float v, bool notify);
  void Apply(float before, float after, bool notify);
  void MoveTo(glm::vec2 screen);
  int Axis() const;
  bool Reversed() const;
};

} // namespace tq
