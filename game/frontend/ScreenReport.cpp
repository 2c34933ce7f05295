/*
 * Reports a screen title to the log and then to each analytics sender that exists; one guard
 * covers all of it, because Send must not throw.
 */
#include "game/frontend/ScreenReport.h"

#include "engine/core/Log.h"
#include "game/analytics/FB_Analytics.h"
#include "game/analytics/GoogleAnalytics.h"
#include "game/core/Guarded.h"

#include <string>

void ScreenReport::Send(std::string_view title) noexcept {
  Guarded("ScreenReport", [&] {
    const std::string name(title);
    tq::Log::Info("Screen: {}", name);
    if (GoogleAnalytics* google = GoogleAnalytics::instance.Get()) google->LogScreen(name);
    if (FB_Analytics* firebase = FB_Analytics::instance.Get()) firebase->LogScreen(name);
  });
}
