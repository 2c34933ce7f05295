#include "game/analytics/FB_Analytics.h"

#include "engine/core/Log.h"

const WorldSlot<FB_Analytics> FB_Analytics::instance;

void FB_Analytics::LogScreen(const std::string& str) {
  tq::Log::Warning("FB_Analytics: events are not logged by this build yet ('{}' dropped)", str);
}
