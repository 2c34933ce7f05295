/*
 * Finds the ad network through a component's world, or gives nullptr without a world.
 */
#include "engine/services/AdNetwork.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace tq {

AdNetwork* AdNetwork::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<AdNetwork>() : nullptr;
}

} // namespace tq
