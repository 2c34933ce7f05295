/*
 * Fires an event list after a delay, by a plain timed wait or by a frame-by-frame countdown on a
 * label. TriggerEvent chooses once, by whether TimerText is set at that moment, and both routines
 * end by firing Events.
 */
#include "game/missions/DelayTriggerEvent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

void DelayTriggerEvent::TriggerEvent(float time) { StartRoutine(TimerText ? Countdown(time) : Wait(time)); }

tq::Routine DelayTriggerEvent::Wait(float time) {
  co_await tq::WaitForSeconds{time};
  Events.Invoke();
}

tq::Routine DelayTriggerEvent::Countdown(float time) {
  float remaining = time;
  while (remaining != 0.0f) {
    tq::Text* label = TimerText.Get();
    if (!label) break; // the label went away: fire without it
    label->GetGameObject().SetActive(true);
    // The clamp lands on exactly 0, which the `!=` loop test relies on: 0.01 left minus a 0.016
    // frame gives 0, not -0.006.
    remaining = std::max(0.0f, remaining - tq::Time::DeltaTime());
    label->SetText(fmt::format("{}", static_cast<int>(std::round(remaining)))); // whole seconds, halves up
    co_await tq::NextFrame{};
  }
  if (tq::Text* label = TimerText.Get()) label->GetGameObject().SetActive(false);
  Events.Invoke();
}

void DelayTriggerEvent::Reflect(tq::TypeRegistry& r) {
  r.Register<DelayTriggerEvent, tq::Behaviour>("DelayTriggerEvent")
      .Field("Events", &DelayTriggerEvent::Events)
      .Field("TimerText", &DelayTriggerEvent::TimerText)
      .Op("TriggerEvent", &DelayTriggerEvent::TriggerEvent);
}
