#pragma once
// The local-notification object of the "Notification" template: a reminder with the game's
// name as title, due `DelaySeconds` after launch; the previous run's reminder is replaced.

#include "engine/core/Behaviour.h"

#include <string>

namespace tq {
class TypeRegistry;
}

class DailyReminder final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  std::string Term = "Notify_Reminder"; ///< the text's term in the language tables
  float DelaySeconds = 86400.0f;        ///< a day

  void Start() override;
};
