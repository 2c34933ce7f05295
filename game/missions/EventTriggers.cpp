/*
 * Registers the four event lists fired by the component's lifecycle overrides, so that a scene can
 * fill them; there are no operations to call.
 */
#include "game/missions/EventTriggers.h"

#include "engine/reflect/TypeRegistry.h"

void EventTriggers::Reflect(tq::TypeRegistry& r) {
  r.Register<EventTriggers, tq::Behaviour>("EventTriggers")
      .Field("OnAwakeEvent", &EventTriggers::OnAwakeEvent)
      .Field("OnEnableEvent", &EventTriggers::OnEnableEvent)
      .Field("OnStartEvent", &EventTriggers::OnStartEvent)
      .Field("OnDisableEvents", &EventTriggers::OnDisableEvents);
}
