#pragma once
// The measurement-protocol sender, as far as the game's own code reaches it: the static
// `instance` and LogScreen.
//
// The sender itself (hit building, the web request, surviving scene loads) comes with the
// analytics module. Until then no scene carries it, `instance` stays none, and every caller
// takes its missing-sender path; nothing here pretends to send.

#include "engine/core/Behaviour.h"
#include "game/core/WorldSlot.h"

#include <string>

class GoogleAnalytics final : public tq::Behaviour {
public:
  /// The running world's live sender; none while no scene carries one.
  static const WorldSlot<GoogleAnalytics> instance;

  /// Reports one screen hit for `title`. GameManager.GoogleAnalytic and the rating entry point.
  void LogScreen(const std::string& title);
};
