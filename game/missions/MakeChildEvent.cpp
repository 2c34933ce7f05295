/*
 * Parents an entering object to this component's own transform and detaches it again on exit,
 * invoking the matching event list after each change. TagFilter sets the number of rounds, so with
 * zero matches neither the parent nor the events are touched.
 */
#include "game/missions/MakeChildEvent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/missions/TagFilter.h"

void MakeChildEvent::OnTriggerEnter(tq::Collider& other) {
  for (int i = TagFilter::Matches(TriggerTags, other); i > 0; --i) {
    other.GetTransform().SetParent(&GetTransform(), true);
    // Invoked after SetParent, so listeners run once the new parent has been set.
    OnTriggerEnterEvent.Invoke();
  }
}

void MakeChildEvent::OnTriggerExit(tq::Collider& other) {
  for (int i = TagFilter::Matches(TriggerTags, other); i > 0; --i) {
    other.GetTransform().SetParent(nullptr, true);
    OnTriggerExitEvent.Invoke();
  }
}

void MakeChildEvent::Reflect(tq::TypeRegistry& r) {
  r.Register<MakeChildEvent, tq::Behaviour>("MakeChildEvent")
      .Field("TriggerTags", &MakeChildEvent::TriggerTags)
      .Field("OnTriggerEnterEvent", &MakeChildEvent::OnTriggerEnterEvent)
      .Field("OnTriggerExitEvent", &MakeChildEvent::OnTriggerExitEvent);
}
