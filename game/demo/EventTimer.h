#pragma once
// Fires an event list after a delay of game time, once or repeatedly, while its object is active.
// Scenes use it to chain timed steps without code.

#include "engine/core/Behaviour.h"
#include "engine/reflect/EventList.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class EventTimer final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  float Delay = 1.0f;  // seconds of game time
  bool Repeat = false; // fire every Delay seconds
  tq::EventList OnElapsed;

  /// Restarts the countdown.
  void Restart();
  /// Number of times it fired since its object was enabled.
  int FiredCount() const { return m_fired; }

  void OnEnable() override;

private:
  tq::Routine Countdown();
  int m_fired = 0;
};
