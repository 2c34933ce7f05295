/*
 * Wraps world and object access so that look-ups can be nested: Child(Find(name), 0) gives nullptr
 * when the world, the object or the child is absent. The running world is fetched at each call, so
 * no result is cached across scene loads.
 */
#include "game/ads/AdsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

tq::GameObject* AdsScene::Find(std::string_view name) {
  tq::World* world = tq::World::TryRunning();
  return world ? world->Find(name) : nullptr;
}

tq::GameObject* AdsScene::Child(tq::GameObject* object, std::size_t index) {
  if (!object || index >= object->Children().size()) return nullptr;
  // The parent keeps ownership; the caller only borrows the pointer.
  return object->Children()[index].get();
}

void AdsScene::SetActive(tq::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

tq::Canvas* AdsScene::CanvasOf(tq::GameObject* object) { return object ? object->GetComponent<tq::Canvas>() : nullptr; }

void AdsScene::SetSortingOrder(tq::GameObject* object, int order) {
  if (tq::Canvas* canvas = CanvasOf(object)) canvas->SetSortingOrder(order);
}

int AdsScene::ActiveBuildIndex() {
  tq::World* world = tq::World::TryRunning();
  return world ? world->ActiveScene().BuildIndex() : -1;
}
