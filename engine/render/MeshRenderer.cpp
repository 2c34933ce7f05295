#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"

namespace tq {

std::shared_ptr<const Mesh> MeshRenderer::DrawnMesh() {
  MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>();
  return filter ? filter->SharedMesh() : nullptr;
}

} // namespace tq
