#pragma once
// A switch: a click flips `isOn`, which shows or hides `graphic` (its check mark or knob) and
// fires `onValueChanged` with the new value. Setting the value it already has fires nothing.
// Scene entries of onValueChanged marked "dynamic" receive the bool; others their constant.

#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace tq {

class TypeRegistry;

class Toggle final : public Selectable {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  bool isOn = true;
  Ref<Graphic> graphic; ///< shown while on; none = nothing to show
  EventList onValueChanged;

  bool IsOn() const { return isOn; }
  /// Changes the value; fires onValueChanged(bool) when it changed.
  void SetIsOn(bool on);
  /// Changes the value without firing anything (restoring a saved setting).
  void SetIsOnWithoutNotify(bool on);
  /// Flips the value, as a click does.
  void Flip() { SetIsOn(!isOn); }

  bool HandlesPointer(PointerEventKind kind) const override;
  void OnPointerClick(const PointerEvent& e) override;
  void UpdateVisualState() override;
  void OnEnable() override;

private:
  void ShowGraphic();
};

} // namespace tq
