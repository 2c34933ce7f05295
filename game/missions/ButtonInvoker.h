#pragma once
// Presses another button from an event list: fires its whole click list (configured entries and
// run-time listeners) whatever its interactable state.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace tq {
class Button;
class TypeRegistry;
} // namespace tq

class ButtonInvoker final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::Ref<tq::Button> Button;

  /// Fires Button's click list.
  void OnClickInvokeButtton();
};
