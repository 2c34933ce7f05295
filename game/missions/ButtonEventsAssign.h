#pragma once
// Offers a button (by default the HUD's shared action button) for one press: AssignEvents shows
// it and makes this component the owner of its click; the click fires OnButtonClick (and the
// conditional relay, if any), then takes the listener away and hides the button again. Whoever
// assigned the shared button last owns its click.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

namespace tq {
class Button;
class TypeRegistry;
} // namespace tq

class ConditionalTriggerEvents;

class ButtonEventsAssign final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::Ref<tq::Button> Button; ///< the HUD's action button is taken when empty
  tq::EventList OnButtonClick;
  tq::Ref<ConditionalTriggerEvents> ConditionalEvents; ///< fired with the click; may be none

  /// Shows the button and takes its click. Scene event lists (a volume's enter list).
  void AssignEvents();
  /// Fires `events` with the next click as well.
  void AddConditionalEvent(ConditionalTriggerEvents* events);
  void RemoveConditionalEvent();

private:
  void Events();
};
