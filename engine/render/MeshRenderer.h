#pragma once
// Draws the mesh of the MeshFilter on the same object, one material per sub-mesh slot.

#include "engine/render/Renderer.h"

namespace tq {

class TypeRegistry;

class MeshRenderer final : public Renderer {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// The MeshFilter's mesh, or nullptr without a filter or mesh.
  std::shared_ptr<const Mesh> DrawnMesh() override;
  /// The MeshFilter's coarser build, where the filter asks for it (MeshFilter::lodScreenHeight,
  /// MeshFilter::coarseShadow).
  std::shared_ptr<const Mesh> DrawnLodMesh() override;
  float LodScreenHeight() const override;
  std::shared_ptr<const Mesh> DrawnShadowMesh() override;
};

} // namespace tq
