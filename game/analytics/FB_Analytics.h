#pragma once
// The Firebase event forwarder, as far as the game's own code reaches it: the static `instance`
// and LogScreen.
//
// The forwarder itself (the event-name filter, the event service) comes with the analytics
// module. Until then no scene carries it, `instance` stays none, and every caller takes its
// missing-sender path; nothing here pretends to send.

#include "engine/core/Behaviour.h"
#include "game/core/WorldSlot.h"

#include <string>

class FB_Analytics final : public tq::Behaviour {
public:
  /// The forwarder of the running world; none while no scene carries one.
  static const WorldSlot<FB_Analytics> instance;

  /// Logs one event named after the screen `str`. GameManager.GoogleAnalytic.
  void LogScreen(const std::string& str);
};
