#pragma once
// Holds the mesh its object's MeshRenderer draws. In a scene file the mesh is either a named model
// asset ("model": "Shelf", see Model) or a list of builder parts ("shapes": [...], see ShapeRecipe);
// with both, the model comes first and the parts are added to it.

#include "engine/core/Component.h"
#include "engine/reflect/AssetRef.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/ShapeRecipe.h"

#include <memory>
#include <string>
#include <vector>

namespace tq {

class TypeRegistry;

/// The mesh a `model` plus `shapes` pair describes (BuildMeshSource, below) with every part built
/// coarser (ShapeRecipe::Coarser) and the model as it is: built on the first Get, kept until
/// Reset. MeshFilter and SkinnedMeshRenderer each hold one.
class CoarseMeshSource {
public:
  const std::shared_ptr<Mesh>& Get(const AssetRef<Model>& model, const std::vector<ShapeRecipe>& shapes,
                                   const std::string& name);
  void Reset() {
    m_mesh.reset();
    m_built = false;
  }

private:
  std::shared_ptr<Mesh> m_mesh;
  bool m_built = false;
};

class MeshFilter final : public Component {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// Named model asset (optional).
  AssetRef<Model> model;
  /// Builder parts (optional); equal part lists share one mesh.
  std::vector<ShapeRecipe> shapes;
  /// Casts its shadow with the parts built coarser (ShapeRecipe::Coarser). For objects that
  /// move, whose shadow is drawn again every frame: a car's body and wheels.
  bool coarseShadow = false;
  /// Drawn with the coarser build too where the object spans less than this fraction (0..1) of a
  /// view's height; 0 = always in full.
  float lodScreenHeight = 0.0f;

  /// The mesh drawn: built from `model` and `shapes` on first use, possibly shared with other
  /// filters. Changing it changes every object that shares it; use GetMesh() for an own copy.
  const std::shared_ptr<Mesh>& SharedMesh();
  /// Replaces the drawn mesh (nullptr = nothing drawn).
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  /// This filter's own copy of the mesh, made on first call; safe to change.
  Mesh& GetMesh();
  /// Forgets the built mesh so the next SharedMesh() builds from `model` and `shapes` again.
  void Rebuild();
  /// The parts built coarser (ShapeRecipe::Coarser), made on first call, while the filter draws
  /// what `model` and `shapes` describe; else nullptr (a mesh set or changed by code has none).
  const std::shared_ptr<Mesh>& CoarseMesh();

private:
  std::shared_ptr<Mesh> m_mesh;
  CoarseMeshSource m_coarse;
  bool m_replaced = false;
  bool m_built = false;
  bool m_ownCopy = false;
};

/// Builds the mesh a `model` plus `shapes` pair describes (shared where possible); nullptr when
/// both are empty. MeshFilter and SkinnedMeshRenderer use it.
std::shared_ptr<Mesh> BuildMeshSource(const AssetRef<Model>& model, const std::vector<ShapeRecipe>& shapes,
                                      const std::string& name);

} // namespace tq
