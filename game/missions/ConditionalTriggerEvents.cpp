/*
 * Registers one event list that can be fired through OnEvent or directly by a component that
 * refers to it.
 */
#include "game/missions/ConditionalTriggerEvents.h"

#include "engine/reflect/TypeRegistry.h"

void ConditionalTriggerEvents::Reflect(tq::TypeRegistry& r) {
  r.Register<ConditionalTriggerEvents, tq::Behaviour>("ConditionalTriggerEvents")
      .Field("OnTriggerEvent", &ConditionalTriggerEvents::OnTriggerEvent)
      .Op("OnEvent", &ConditionalTriggerEvents::OnEvent);
}
