#pragma once
// Draws a mesh with blend shapes: each shape's weight (0..100) morphs the drawn vertices.
//
// With a skin (SetSkin) the vertices also follow bone transforms: each vertex is moved by up to
// four bones, by the change of each bone since the bind pose, weighted. The vertex shader does the
// skinning: the drawn mesh carries the bone indices and weights and is uploaded once, and only the
// bone matrices (DrawnSkin) go to the GPU each frame. Blend shapes morph on the CPU, and only when
// a weight changes. A skin of more than SkinPose::kMaxBones bones is skinned on the CPU instead.
// BakeMesh gives the posed vertices to code that needs them on the CPU. Nothing allocates per
// frame after the first.
//
// The base mesh is, in this order: one set with SetSharedMesh, the `model` and `shapes` fields,
// or the MeshFilter on the same object. `blendShapes` from the scene file are added to a copy of
// it; `blendShapeWeights` are the starting weights by shape index.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/reflect/AssetRef.h"
#include "engine/render/BlendShapeRecipe.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Model.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeRecipe.h"

#include <algorithm>
#include <cstdint>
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
  /// Without a skin: casts its shadow with `model` and `shapes` built coarser and without blend
  /// shapes (a dent does not show in a shadow). For moving panels, whose shadow is drawn every frame.
  bool coarseShadow = false;
  /// Without a skin: drawn with that coarser build too while no blend shape shows. A panel that
  /// can be dented needs its fine grid only while it is.
  bool coarseWhileFlat = false;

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

  /// Binds the base mesh's vertices to `bones` (one SkinWeight per vertex). The bind pose is the
  /// bones' placement relative to this object now.
  void SetSkin(std::vector<Transform*> bones, std::vector<SkinWeight> weights);
  /// True once SetSkin bound a skin.
  bool HasSkin() const { return !m_bones.empty(); }
  /// The bones of the skin.
  size_t BoneCount() const { return m_bones.size(); }
  /// True when the vertex shader applies the skin (a skin of at most SkinPose::kMaxBones bones).
  bool SkinsOnGpu() const { return HasSkin() && m_bones.size() <= SkinPose::kMaxBones; }

  /// The mesh to draw: the base itself while every weight is 0 and there is no skin; else this
  /// renderer's copy, morphed, with the skin weights (GPU skin) or skinned (CPU skin). Updates
  /// the pose DrawnSkin() returns. The render system calls it once per frame.
  std::shared_ptr<const Mesh> DrawnMesh() override;
  /// Binds a cheaper look-alike of the base mesh to the same bones (one SkinWeight per vertex of
  /// `mesh`): drawn into shadow maps, and instead of the base where this renderer spans less than
  /// `screenHeight` (0..1) of a view's height. It takes no blend shapes, so it is not drawn while a
  /// blend shape weight is above 0. Needs a GPU skin (SetSkin first); nullptr removes it.
  void SetLevelOfDetail(std::shared_ptr<const Mesh> mesh, std::vector<SkinWeight> weights, float screenHeight);
  std::shared_ptr<const Mesh> DrawnLodMesh() override;
  float LodScreenHeight() const override;
  /// Binds a look-alike for shadow maps alone to the same bones, as SetLevelOfDetail does: a shadow
  /// texel is centimetres wide, so fingers and faces can go. nullptr removes it.
  void SetShadowLevelOfDetail(std::shared_ptr<const Mesh> mesh, std::vector<SkinWeight> weights);
  std::shared_ptr<const Mesh> DrawnShadowMesh() override;

  /// The bones of this frame's pose while the skin is applied on the GPU, else nullptr.
  const SkinPose* DrawnSkin() const override { return SkinsOnGpu() ? &m_pose : nullptr; }
  /// The mesh as it looks now, blend shapes and skin applied on the CPU (what the GPU draws), for
  /// code that needs the posed vertices; a pass over every vertex, so not for every frame.
  std::shared_ptr<const Mesh> BakeMesh();

private:
  void EnsureBase();
  /// True while any blend shape weight is above 0 (the cheaper meshes carry no blend shapes).
  bool Morphed() const {
    return std::any_of(m_weights.begin(), m_weights.end(), [](float w) { return w > 0.0f; });
  }
  void ComputeSkinMatrices();
  void UpdatePose();
  void Skin(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals);

  std::shared_ptr<Mesh> m_base;
  std::shared_ptr<Mesh> m_morphed; // blend shapes applied; skin weights or CPU skin too
  std::shared_ptr<Mesh> m_baked;
  std::shared_ptr<Mesh> m_lod; // with its skin weights
  std::shared_ptr<Mesh> m_shadowLod;
  /// `model` and `shapes` built coarser, on first call; nullptr once the base was replaced.
  const std::shared_ptr<Mesh>& CoarseMesh();
  CoarseMeshSource m_coarse;
  bool m_baseReplaced = false; // SetSharedMesh: the parts no longer describe the base
  /// A copy of `mesh` with `weights`, or nullptr (logged) when they do not fit this skin.
  std::shared_ptr<Mesh> Bound(const char* what, const std::shared_ptr<const Mesh>& mesh,
                              std::vector<SkinWeight> weights) const;
  float m_lodScreenHeight = 0.0f;
  std::vector<float> m_weights;
  bool m_baseReady = false;
  bool m_dirty = true;
  uint64_t m_morphedFromRevision = 0;
  std::vector<Ref<Transform>> m_bones;
  std::vector<glm::mat4> m_bindPoses; // mesh space to bone space at bind
  std::vector<SkinWeight> m_skinWeights;
  std::vector<glm::mat4> m_skinMatrices; // per frame
  std::vector<Bounds> m_boneBounds;      // mesh space, at bind, of the vertices each bone moves
  std::vector<uint8_t> m_boneMoves;      // 1 where a bone moves any vertex
  SkinPose m_pose;
  std::vector<glm::vec3> m_scratchPositions, m_scratchNormals, m_skinnedPositions, m_skinnedNormals;
};

} // namespace tq
