/*
 * Replaces the game's pending local notifications with one translated reminder at each start, or
 * does nothing where the world offers no notification service.
 */
#include "game/ads/DailyReminder.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/localization/Localization.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddIds.h"

void DailyReminder::Start() {
  tq::LocalNotifications* notifications = tq::LocalNotifications::Of(*this);
  if (!notifications) return;
  // Cancelling must come first: run after Schedule, it would drop the new reminder too.
  notifications->CancelAll();
  notifications->Schedule(AddIds::AppName(), tq::Localization::Translate(Term), DelaySeconds);
}

void DailyReminder::Reflect(tq::TypeRegistry& r) {
  r.Register<DailyReminder, tq::Behaviour>("DailyReminder")
      .Field("Term", &DailyReminder::Term)
      .Field("DelaySeconds", &DailyReminder::DelaySeconds);
}
