/*
 * Adds or strips colliders across an object's hierarchy in one go. Both operations gather the
 * components first, work through that list and finally destroy this component, so an instance
 * serves for one call.
 */
#include "game/missions/GenerateColliders.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

void GenerateColliders::GanerateColliders() {
  std::vector<tq::MeshRenderer*> renderers;
  GetGameObject().GetComponentsInChildren(renderers);
  for (tq::MeshRenderer* renderer : renderers) {
    tq::GameObject& object = renderer->GetGameObject();
    // Asks for the base type, so an object with any kind of collider keeps what it has.
    if (object.GetComponent<tq::Collider>()) continue;
    object.AddComponent<tq::MeshCollider>();
    tq::Log::Info("Add MeshCollider To Object Named " + object.Name());
  }
  // Has to stay last: the component is gone after this call, so no member may be used.
  GetWorld()->DestroyImmediate(*this);
}

void GenerateColliders::RemoveColliders() {
  std::vector<tq::Collider*> colliders;
  GetGameObject().GetComponentsInChildren(colliders);
  tq::World* world = GetWorld();
  // Works on the list gathered above, so destroying colliders does not disturb the search for
  // them.
  for (tq::Collider* collider : colliders) world->DestroyImmediate(*collider);
  world->DestroyImmediate(*this);
}

void GenerateColliders::Reflect(tq::TypeRegistry& r) {
  r.Register<GenerateColliders, tq::Behaviour>("GenerateColliders")
      .Op("GanerateColliders", &GenerateColliders::GanerateColliders)
      .Op("RemoveColliders", &GenerateColliders::RemoveColliders);
}
