/*
 * Writes a glow value to the materials of the object's mesh renderer. Start caches the renderer
 * and Highlight fetches it when the cache is empty, so the two may run in either order.
 */
#include "game/missions/HiglighterHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

void HiglighterHandler::Start() { rendrer = GetGameObject().GetComponent<tq::MeshRenderer>(); }

void HiglighterHandler::Highlight(bool value) {
  if (!rendrer) rendrer = GetGameObject().GetComponent<tq::MeshRenderer>(); // called before Start
  if (!rendrer) {
    tq::Log::Error("HiglighterHandler on '{}': the object has no MeshRenderer", GetGameObject().Name());
    return;
  }
  const float glow = value ? 1.0f : 0.0f;
  // Every material is written, so a mesh with several of them switches as a whole.
  for (tq::Material* material : rendrer->GetMaterials()) material->SetFloat(kHighlightProperty, glow);
}

void HiglighterHandler::Reflect(tq::TypeRegistry& r) {
  r.Register<HiglighterHandler, tq::Behaviour>("HiglighterHandler").Op("Highlight", &HiglighterHandler::Highlight);
}
