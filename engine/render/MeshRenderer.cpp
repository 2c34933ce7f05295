/*
 * Picks the full, distant and shadow meshes by looking up the MeshFilter on each call, so nothing
 * is cached here and a missing filter gives null or 0.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshFilter.h"

#include <algorithm>
#include <cmath>

namespace tq {

std::shared_ptr<const Mesh> MeshRenderer::DrawnMesh() {
  MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>();
  return filter ? filter->SharedMesh() : nullptr;
}

std::shared_ptr<const Mesh> MeshRenderer::DrawnLodMesh() {
  MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>();
  // The height is tested before CoarseMesh is called, so a filter with the feature off builds no
  // coarse mesh here.
  return filter && LodScreenHeight() > 0.0f ? filter->CoarseMesh() : nullptr;
}

float MeshRenderer::LodScreenHeight() const {
  const MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>();
  // NaN would pass through clamp unchanged, so a non-finite height counts as 0; a height of 1.5
  // becomes 1.
  if (!filter || !std::isfinite(filter->lodScreenHeight)) return 0.0f;
  return std::clamp(filter->lodScreenHeight, 0.0f, 1.0f);
}

std::shared_ptr<const Mesh> MeshRenderer::DrawnShadowMesh() {
  MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>();
  return filter && filter->coarseShadow ? filter->CoarseMesh() : nullptr;
}

void MeshRenderer::Reflect(TypeRegistry& registry) { registry.Register<MeshRenderer, Renderer>("MeshRenderer"); }

} // namespace tq
