/*
 * Turns each enabling into a delayed event: OnEnable starts a routine that waits for EnableDelay
 * and then fires the list.
 */
#include "game/missions/EventTriggersDelay.h"

#include "engine/reflect/TypeRegistry.h"

void EventTriggersDelay::OnEnable() { StartRoutine(FireLater()); }

tq::Routine EventTriggersDelay::FireLater() {
  co_await tq::WaitForSeconds{EnableDelay};
  OnEnableEvent.Invoke();
}

void EventTriggersDelay::Reflect(tq::TypeRegistry& r) {
  r.Register<EventTriggersDelay, tq::Behaviour>("EventTriggersDelay")
      .Field("EnableDelay", &EventTriggersDelay::EnableDelay)
      .Field("OnEnableEvent", &EventTriggersDelay::OnEnableEvent);
}
