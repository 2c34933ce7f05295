/*
 * Runs a countdown routine that starts on enable and invokes the event list when the delay is
 * over.
 */
#include "game/demo/EventTimer.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

void EventTimer::OnEnable() {
  m_fired = 0;
  StartRoutine(Countdown());
}

void EventTimer::Restart() {
  // Ends the running countdown first, so two never overlap. The fired count is kept.
  StopAllRoutines();
  if (GetGameObject().ActiveInHierarchy()) StartRoutine(Countdown());
}

tq::Routine EventTimer::Countdown() {
  do {
    co_await tq::WaitForSeconds{Delay};
    // Counted before the events run, so a listener already sees this firing in FiredCount.
    ++m_fired;
    OnElapsed.Invoke();
  } while (Repeat);
}

void EventTimer::Reflect(tq::TypeRegistry& r) {
  r.Register<EventTimer, tq::Behaviour>("EventTimer")
      .Field("Delay", &EventTimer::Delay)
      .Field("Repeat", &EventTimer::Repeat)
      .Field("OnElapsed", &EventTimer::OnElapsed)
      .Op("Restart", &EventTimer::Restart);
}
