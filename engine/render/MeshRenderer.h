#pragma once
// Draws the mesh of the MeshFilter on the same object, one material per sub-mesh slot.

#include "engine/render/Renderer.h"

namespace tq {

class MeshRenderer final : public Renderer {
public:
  /// The MeshFilter's mesh, or nullptr without a filter or mesh.
  std::shared_ptr<const Mesh> DrawnMesh() override;
};

} // namespace tq
