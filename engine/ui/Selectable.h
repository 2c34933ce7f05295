#pragma once
// Base of the widgets a pointer works (button, slider, switch): the interactable flag, the
// pointers over it and holding it, and the colour transition on its target graphic.
//
// A widget reacts only while it is interactable: its own flag set and every canvas group above
// it interactable. A widget that does not react still catches pointers (it is a raycast target
// like any other graphic); it simply does nothing with them.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

#include <vector>

namespace tq {

enum class SelectionTransition { None, ColorTint };

class TypeRegistry;

class Selectable : public Behaviour, public PointerHandler {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  SelectionTransition transition = SelectionTransition::ColorTint;
  ColorBlock colors;
  /// The graphic the transition tints; none = the first graphic on this object.
  Ref<Graphic> targetGraphic;

  void SetInteractable(bool on) { interactable = on; }
  /// Own flag set and every canvas group above allowing interaction.
  bool IsInteractable() const;
  /// Disabled, pressed (held with the pointer over it), highlighted (a pointer over it) or normal.
  State CurrentState() const;
  /// Some pointer is holding this widget down.
  bool IsPressed() const { return !m_pressing.empty(); }
  /// Some pointer is over this widget.
  bool IsHovered() const { return !m_hovering.empty(); }

  /// Applies the transition tint for the current state; the UI system calls it before drawing.
  virtual void UpdateVisualState();

  bool HandlesPointer(PointerEventKind kind) const override;
  void OnPointerEnter(const PointerEvent& e) override;
  void OnPointerExit(const PointerEvent& e) override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDisable() override;

protected:
  /// The graphic tinted by the transition (targetGraphic, else the first graphic here).
  Graphic* TargetGraphic() const;
  /// The pointer ids holding this widget, in press order.
  const std::vector<int>& PressingPointers() const { return m_pressing; }

private:
  std::vector<int> m_hovering;
  std::vector<int> m_pressing;
};

} // namespace tq
