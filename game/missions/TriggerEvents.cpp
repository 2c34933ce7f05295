/*
 * Turns a collider's entry and exit into event list calls, one per matching tag entry as counted
 * by TagFilter. The exit path then looks for a ButtonEventsAssign beside it and switches off that
 * button's object.
 */
#include "game/missions/TriggerEvents.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/missions/ButtonEventsAssign.h"
#include "game/missions/TagFilter.h"

void TriggerEvents::OnTriggerEnter(tq::Collider& other) {
  for (int i = TagFilter::Matches(TriggerTags, other); i > 0; --i) OnTriggerEnterEvent.Invoke();
}

void TriggerEvents::OnTriggerExit(tq::Collider& other) {
  for (int i = TagFilter::Matches(TriggerTags, other); i > 0; --i) OnTriggerExitEvent.Invoke();
  // Stands outside the loop, so hiding happens once per exit whatever the match count, and after
  // the exit events have run.
  if (auto* assign = GetGameObject().GetComponent<ButtonEventsAssign>())
    if (tq::Button* button = assign->Button.Get()) button->GetGameObject().SetActive(false);
}

void TriggerEvents::Reflect(tq::TypeRegistry& r) {
  r.Register<TriggerEvents, tq::Behaviour>("TriggerEvents")
      .Field("TriggerTags", &TriggerEvents::TriggerTags)
      .Field("OnTriggerEnterEvent", &TriggerEvents::OnTriggerEnterEvent)
      .Field("OnTriggerExitEvent", &TriggerEvents::OnTriggerExitEvent);
}
