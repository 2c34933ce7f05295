/*
 * Finds the bridge through the component's world; without a world the result is nullptr.
 */
#include "engine/platform/PlatformBridge.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace tq {

PlatformBridge* PlatformBridge::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<PlatformBridge>() : nullptr;
}

} // namespace tq
