/*
 * Cleans a screen name and forwards it as an event. Awake takes the slot only when it is empty, so
 * a second forwarder stays alive without becoming the instance. LogScreen looks the service up at
 * each call and warns once per object when there is none.
 */
#include "game/analytics/FB_Analytics.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/services/AnalyticsEventLog.h"

#include <regex>

const WorldSlot<FB_Analytics> FB_Analytics::instance;

void FB_Analytics::Awake() {
  tq::World* world = GetWorld();
  if (world && !WorldSlot<FB_Analytics>::In(*world)) WorldSlot<FB_Analytics>::Set(*world, this);
}

// "3. Level one!" loses "3.", becomes "_Level_one!" and ends as "_Level_one_"; "12" ends empty.
std::string FB_Analytics::Filter(const std::string& str) {
  std::size_t first = 0;
  while (first < str.size() && (str[first] == '.' || (str[first] >= '0' && str[first] <= '9'))) ++first;
  std::string name = str.substr(first);
  for (char& c : name)
    if (c == ' ') c = '_';
  // Underscores are allowed characters and are not merged: "a--b" gives "a_b", but "a" and "b"
  // with two spaces between give "a__b".
  static const std::regex kInvalid("[^a-zA-Z0-9_]+");
  return std::regex_replace(name, kInvalid, "_");
}

void FB_Analytics::LogScreen(const std::string& str) {
  tq::AnalyticsEventLog* events = tq::AnalyticsEventLog::Of(*this);
  if (!events) {
    if (!m_warnedNoLog)
      tq::Log::Warning("FB_Analytics: this world has no analytics event service, events are dropped (said once)");
    m_warnedNoLog = true;
    return;
  }
  events->LogEvent(Filter(str));
}

void FB_Analytics::Reflect(tq::TypeRegistry& r) {
  r.Register<FB_Analytics, tq::Behaviour>("FB_Analytics").Op("LogScreen", &FB_Analytics::LogScreen);
}
