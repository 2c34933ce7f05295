/*
 * Waits out a delay in a coroutine and then invokes an event list, again and again while Repeat is
 * set.
 */
#include "engine/app/EventTimer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace tq {

void EventTimer::OnEnable() {
  m_fired = 0;
  StartRoutine(Countdown());
}

// Without the stop, the old countdown would fire beside the new one.
void EventTimer::Restart() {
  StopAllRoutines();
  if (GetGameObject().ActiveInHierarchy()) StartRoutine(Countdown());
}

Routine EventTimer::Countdown() {
  do {
    co_await WaitForSeconds{Delay};
    ++m_fired;
    OnElapsed.Invoke();
  } while (Repeat);
}

void LogMessage::Write(const std::string& text) { Log::Info("{}{}", Prefix, text); }

} // namespace tq
