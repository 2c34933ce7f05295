#include "game/analytics/GoogleAnalytics.h"

#include "engine/core/Log.h"

const WorldSlot<GoogleAnalytics> GoogleAnalytics::instance;

void GoogleAnalytics::LogScreen(const std::string& title) {
  tq::Log::Warning("GoogleAnalytics: screen hits are not sent by this build yet ('{}' dropped)", title);
}
