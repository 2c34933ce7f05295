#pragma once
// Draws a mesh with blend shapes: each shape's weight (0..100) morphs the drawn vertices.
//
// The base mesh is, in this order: one set with SetSharedMesh, the `model` and `shapes` fields,
// or the MeshFilter on the same object. `blendShapes` from the scene file are added to a copy of
// it; `blendShapeWeights` are the starting weights by shape index.

#include "engine/reflect/AssetRef.h"
#include "engine/render/BlendShapeRecipe.h"
#include "engine/render/Model.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeRecipe.h"

#include <memory>
#include <string_view>
#include <vector>

namespace tq {

class TypeRegistry;

class SkinnedMeshRenderer final : public Renderer {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  AssetRef<Model> model;
  std::vector<ShapeRecipe> shapes;
  std::vector<BlendShapeRecipe> blendShapes;
  /// Starting weights, 0..100, by shape index.
  std::vector<float> blendShapeWeights;

  /// Replaces the base mesh (its blend shapes are used as they are) and resets the weights to 0.
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  /// The base mesh with its blend shapes, built on first use; nullptr when none is given.
  const std::shared_ptr<Mesh>& SharedMesh();
  /// Number of blend shapes of the base mesh.
  int BlendShapeCount();
  /// Index of the shape named `name`, or -1.
  int GetBlendShapeIndex(std::string_view name);
  /// Weight of shape `index` (0..100); 0 for an unknown index.
  float GetBlendShapeWeight(int index);
  /// Sets the weight of shape `index`, clamped to 0..100; the next drawn mesh shows it. An unknown
  /// index logs a warning and changes nothing.
  void SetBlendShapeWeight(int index, float weight);

  /// The morphed mesh (the base itself while every weight is 0).
  std::shared_ptr<const Mesh> DrawnMesh() override;

private:
  void EnsureBase();

  std::shared_ptr<Mesh> m_base;
  std::shared_ptr<Mesh> m_morphed;
  std::vector<float> m_weights;
  bool m_baseReady = false;
  bool m_dirty = true;
  uint64_t m_morphedFromRevision = 0;
};

} // namespace tq
