/*
 * Passes the one shared registry to the Reflect of each analytics component, which adds its own
 * type there. A new component in this module needs its own call in the list, along with its
 * include.
 */
#include "game/analytics/AnalyticsTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/analytics/FB_Analytics.h"
#include "game/analytics/GoogleAnalytics.h"
#include "game/analytics/GoogleAnalytics_Amazon.h"
#include "game/analytics/GoogleAnalytics_Android.h"
#include "game/analytics/GoogleAnalytics_iOS.h"
#include "game/analytics/firebaseAnalytics.h"

void RegisterAnalyticsTypes() {
  auto& r = tq::TypeRegistry::Get();
  GoogleAnalytics::Reflect(r);
  GoogleAnalytics_Amazon::Reflect(r);
  GoogleAnalytics_Android::Reflect(r);
  GoogleAnalytics_iOS::Reflect(r);
  FB_Analytics::Reflect(r);
  firebaseAnalytics::Reflect(r);
}
