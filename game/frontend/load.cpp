/*
 * Keeps the loading overlay to one at a time through the world's instance slot: the first to start
 * claims the slot and is removed by a timer, a later one destroys its own overlay.
 */
#include "game/frontend/load.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

const WorldSlot<load> load::instance;

tq::GameObject* load::Overlay() const {
  tq::Transform* parent = GetGameObject().GetTransform().Parent();
  if (!parent || parent->GetGameObject().Name() == kSelfMarker) return &GetGameObject();
  return &parent->GetGameObject();
}

void load::Start() {
  Invoke("NOW", kLifetime);
  if (!instance.Get()) {
    if (tq::World* world = GetWorld()) WorldSlot<load>::Set(*world, this);
    return;
  }
  // Drops the NOW call queued above before its object is destroyed.
  CancelInvoke();
  if (tq::World* world = GetWorld()) world->DestroyImmediate(*Overlay());
}

void load::NOW() {
  if (tq::World* world = GetWorld()) world->Destroy(*Overlay());
}

void load::Reflect(tq::TypeRegistry& r) { r.Register<load, tq::Behaviour>("load").Op("NOW", &load::NOW); }
