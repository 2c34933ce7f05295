/*
 * Arms a timer at start; callnow then sends the event if a forwarder exists at that moment, and
 * otherwise logs the loss without trying again.
 */
#include "game/ads/cu.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/analytics/FB_Analytics.h"

void cu::Start() { Invoke("callnow", 5.0f); }

void cu::callnow() {
  if (FB_Analytics* firebase = FB_Analytics::instance.Get())
    firebase->LogScreen("level_3");
  else
    tq::Log::Warning("cu: no Firebase forwarder, the event \"level_3\" is dropped");
}

void cu::Reflect(tq::TypeRegistry& r) { r.Register<cu, tq::Behaviour>("cu").Op("callnow", &cu::callnow); }
