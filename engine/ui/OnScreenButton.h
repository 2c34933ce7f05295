#pragma once
// An on-screen control button: held while any pointer presses it, fed to the named virtual
// button (Input reads it with its went-down / went-up queries). Letting go, disabling or
// deactivating it releases the button.

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerHandler.h"

#include <string>
#include <vector>

namespace tq {

class TypeRegistry;

class OnScreenButton final : public Behaviour, public PointerHandler {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  std::string buttonName = "Jump";

  /// True while some pointer holds it.
  bool IsHeld() const { return !m_pointers.empty(); }

  bool HandlesPointer(PointerEventKind kind) const override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDisable() override;

private:
  std::vector<int> m_pointers;
};

} // namespace tq
