#pragma once
// A push button: `onClick` when a pointer is pressed and released over it, and `onPress` /
// `onRelease` around each hold for controls that act while held down.
//
// Every list keeps its configured entries apart from listeners added at run time, so code can
// RemoveAllListeners() without losing the scene's wiring. onPress fires when the first pointer
// presses the interactable button; onRelease fires once the last pointer holding it lets go
// (wherever it is by then), when a drag takes the pointer over, or when the button is disabled
// or its object deactivated mid-hold: every onPress gets its onRelease.

#include "engine/reflect/EventList.h"
#include "engine/ui/Selectable.h"

namespace tq {

class TypeRegistry;

class Button final : public Selectable {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  EventList onClick;
  EventList onPress;
  EventList onRelease;

  /// True between onPress and onRelease.
  bool IsHeld() const { return m_held; }

  bool HandlesPointer(PointerEventKind kind) const override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override;

private:
  void Release();
  bool m_held = false;
};

} // namespace tq
