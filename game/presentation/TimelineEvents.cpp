/*
 * Turns its own enabling and disabling into the start and end of cutscene mode on the
 * TimelineManager, then fires the matching event list.
 */
#include "game/presentation/TimelineEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/presentation/TimelineManager.h"

void TimelineEvents::OnEnable() {
  if (TimelineManager* manager = TimelineManager::Instance()) {
    manager->SkipButtonHandler(SkipAble);
    manager->isTimeLine(true);
  } else {
    tq::Log::Warning("TimelineEvents on '{}': the scene has no TimelineManager", GetGameObject().Name());
  }
  // Fired even without a manager, so the scene's own start reactions don't depend on one.
  OnTimelineStart.Invoke();
}

void TimelineEvents::OnDisable() {
  // At scene teardown the manager may already be gone; the level is going away with it.
  if (TimelineManager* manager = TimelineManager::Instance()) {
    // Hides the button whatever SkipAble says, so it can't linger into gameplay.
    manager->SkipButtonHandler(false);
    manager->isTimeLine(false);
  }
  OnTimelineEnd.Invoke();
}

void TimelineEvents::Reflect(tq::TypeRegistry& r) {
  r.Register<TimelineEvents, tq::Behaviour>("TimelineEvents")
      .Field("SkipAble", &TimelineEvents::SkipAble)
      .Field("OnTimelineStart", &TimelineEvents::OnTimelineStart)
      .Field("OnTimelineEnd", &TimelineEvents::OnTimelineEnd);
}
