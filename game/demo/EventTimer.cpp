#include "game/demo/EventTimer.h"

#include "engine/core/GameObject.h"

void EventTimer::OnEnable() {
  m_fired = 0;
  StartRoutine(Countdown());
}

void EventTimer::Restart() {
  StopAllRoutines();
  if (GetGameObject().ActiveInHierarchy()) StartRoutine(Countdown());
}

tq::Routine EventTimer::Countdown() {
  do {
    co_await tq::WaitForSeconds{Delay};
    ++m_fired;
    OnElapsed.Invoke();
  } while (Repeat);
}
