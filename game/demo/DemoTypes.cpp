/*
 * Adds the demo components to the shared type registry by calling each type's own Reflect.
 */
#include "game/demo/DemoTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/demo/DemoMarker.h"
#include "game/demo/EventTimer.h"
#include "game/demo/LogMessage.h"

void RegisterDemoTypes() {
  auto& r = tq::TypeRegistry::Get();
  DemoMarker::Reflect(r);
  EventTimer::Reflect(r);
  LogMessage::Reflect(r);
}
