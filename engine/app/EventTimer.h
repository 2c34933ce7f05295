#pragma once
// Fires an event list after a delay of game time, once or repeatedly, while its object is active.
// Scenes use it to chain timed steps without code.

#include "engine/core/Behaviour.h"
#include "engine/reflect/EventList.h"

namespace tq {

class EventTimer : public Behaviour {
public:
  float Delay = 1.0f;   // seconds of game time
  bool Repeat = false;  // fire every Delay seconds
  EventList OnElapsed;

  /// Restarts the countdown.
  void Restart();
  /// Number of times it fired since its object was enabled.
  int FiredCount() const { return m_fired; }

  void OnEnable() override;

private:
  Routine Countdown();
  int m_fired = 0;
};

/// Writes a line to the log; lets event lists show that they ran.
class LogMessage : public Behaviour {
public:
  std::string Prefix;
  void Write(const std::string& text);
};

} // namespace tq
