#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshFilter.h"

namespace tq {

std::shared_ptr<const Mesh> MeshRenderer::DrawnMesh() {
  MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>();
  return filter ? filter->SharedMesh() : nullptr;
}

std::shared_ptr<const Mesh> MeshRenderer::DrawnShadowMesh() {
  MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>();
  return filter ? filter->ShadowMesh() : nullptr;
}

void MeshRenderer::Reflect(TypeRegistry& registry) { registry.Register<MeshRenderer, Renderer>("MeshRenderer"); }

} // namespace tq
