#pragma once
// Base of the components that draw a mesh: the materials per sub-mesh slot and the shadow flags.
//
// `materials` holds the shared assets. GetMaterials() hands out this renderer's own instances,
// copied from the shared assets on first access; from then on the renderer draws its instances,
// so highlighting one object leaves every other object and the asset unchanged.

#include "engine/core/Behaviour.h"
#include "engine/reflect/AssetRef.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinPose.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

namespace tq {

class TypeRegistry;

class Renderer : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// Shared material per material slot (scene files: a list of material names).
  std::vector<AssetRef<Material>> materials;
  /// Drawn into the light's shadow map.
  bool castShadows = true;
  /// Darkened by other objects' shadows.
  bool receiveShadows = true;

  /// Number of material slots.
  size_t MaterialCount() const { return materials.size(); }
  /// The shared asset of `slot` (nullptr when unset or out of range).
  Material* SharedMaterial(size_t slot = 0) const;
  /// Replaces the shared asset of `slot` (growing the list); drops that slot's own instance.
  void SetSharedMaterial(size_t slot, std::shared_ptr<Material> material);
  /// This renderer's own material instances, one per slot (at least one), made on first call.
  /// Game code changes these (e.g. SetFloat("_Highlighted", 1)).
  const std::vector<Material*>& GetMaterials();
  /// Own instance of slot 0 (made on first call).
  Material* GetMaterial();
  /// What slot `slot` is drawn with: the own instance once made, else the shared asset, else the
  /// built-in grey material. Called by the render system.
  const Material& DrawnMaterial(int slot) const;
  /// True once GetMaterials() made the instances.
  bool HasMaterialInstances() const { return !m_instances.empty(); }

  /// The mesh as it is drawn this frame (blend shapes applied); nullptr = nothing to draw.
  /// Called by the render system once per frame.
  virtual std::shared_ptr<const Mesh> DrawnMesh() = 0;
  /// The bones DrawnMesh() is skinned with on the GPU this frame, valid until the next
  /// DrawnMesh(); nullptr when the mesh is drawn as it is. Called by the render system.
  virtual const SkinPose* DrawnSkin() const { return nullptr; }
  /// A cheaper mesh, skinned by the same DrawnSkin(), drawn instead of DrawnMesh() into shadow
  /// maps and into views where the object's bounding sphere spans less than LodScreenHeight() of
  /// the view's height; nullptr when there is none. The render system calls it after DrawnMesh().
  virtual std::shared_ptr<const Mesh> DrawnLodMesh() { return nullptr; }
  /// Fraction of a view's height (0..1) below which DrawnLodMesh() is drawn.
  virtual float LodScreenHeight() const { return 0.0f; }
  /// A mesh coarser still, skinned by the same DrawnSkin(), drawn into shadow maps instead of
  /// DrawnLodMesh(); nullptr when there is none. The render system calls it after DrawnMesh().
  virtual std::shared_ptr<const Mesh> DrawnShadowMesh() { return nullptr; }
  /// Bounds of DrawnMesh() in its own space as drawn (the skin's pose included), cached per
  /// mesh revision.
  Bounds LocalBounds();
  /// World-space bounding sphere (centre, radius in metres) from LocalBounds().
  void WorldSphere(glm::vec3& centre, float& radius);

  /// The grey "Lit" material slots without a material are drawn with.
  static const Material& DefaultMaterial();

private:
  std::vector<std::shared_ptr<Material>> m_instances;
  std::vector<Material*> m_instancePointers;
  const Mesh* m_boundsMesh = nullptr;
  uint64_t m_boundsRevision = 0;
  Bounds m_bounds;
};

} // namespace tq
