#pragma once
// Fires Events after a delay, optionally counting it down on a label: TriggerEvent(3) shows 3, 2,
// 1 and 0 for the last half second, hides the label and fires on the frame after the countdown
// reached 0. A zero time with a label fires at once, inside the call. Each call starts a further
// countdown; earlier ones keep running.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/EventList.h"

namespace tq {
class Text;
class TypeRegistry;
} // namespace tq

class DelayTriggerEvent final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::EventList Events;
  tq::Ref<tq::Text> TimerText; ///< the countdown label; may be none

  /// Starts a countdown of `time` seconds of game time. Scene event lists.
  void TriggerEvent(float time);

private:
  tq::Routine Wait(float time);
  tq::Routine Countdown(float time);
};
