#pragma once
// An extra event list that a ButtonEventsAssign fires with its click, when it has been given one.

#include "engine/core/Behaviour.h"
#include "engine/reflect/EventList.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class ConditionalTriggerEvents final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::EventList OnTriggerEvent;

  /// Fires OnTriggerEvent.
  void OnEvent() { OnTriggerEvent.Invoke(); }
};
