/*
 * Chooses and prepares the mesh a skinned or morphed object is drawn with. EnsureBase builds the
 * base mesh on first need, setters mark it dirty, and DrawnMesh applies blend shapes first and
 * bones second. A skin the GPU can take leaves the vertices unposed and only refreshes m_pose;
 * otherwise Skin poses them on the CPU at each call. The coarser meshes are offered only in states
 * they can stand in for, and BakeMesh gives the posed vertices in either case.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshFilter.h"

#include <algorithm>
#include <cmath>

namespace tq {

void SkinnedMeshRenderer::EnsureBase() {
  if (m_baseReady) return;
  // Set before building, so a renderer without any mesh source does not search again on every
  // call.
  m_baseReady = true;
  std::shared_ptr<Mesh> source = BuildMeshSource(model, shapes, GetGameObject().Name());
  if (!source)
    if (MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>()) source = filter->SharedMesh();
  if (!source) return;
  if (!blendShapes.empty()) {
    // The base may be shared with other objects; the added shapes belong to this renderer only.
    auto own = std::make_shared<Mesh>(*source);
    // Each shape is made from the copy, which already carries the shapes added before it.
    for (const BlendShapeRecipe& spec : blendShapes) own->AddBlendShape(spec.Make(*own));
    source = std::move(own);
  }
  m_base = std::move(source);
  m_weights.assign(m_base->BlendShapeCount(), 0.0f);
  // Missing weights stay 0 and surplus ones are ignored: for three shapes, [120, 50] becomes 100,
  // 50, 0.
  for (size_t i = 0; i < m_weights.size() && i < blendShapeWeights.size(); ++i)
    m_weights[i] = std::clamp(blendShapeWeights[i], 0.0f, 100.0f);
  m_dirty = true;
}

// Marks the base as ready so EnsureBase never builds over it, and as replaced so CoarseMesh stops
// offering a mesh made from the old sources. Weights restart at 0, not at blendShapeWeights. A
// null mesh is allowed and draws nothing.
void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  m_base = std::move(mesh);
  m_baseReady = true;
  m_baseReplaced = true;
  m_weights.assign(m_base ? m_base->BlendShapeCount() : 0, 0.0f);
  m_morphed.reset();
  m_dirty = true;
}

const std::shared_ptr<Mesh>& SkinnedMeshRenderer::SharedMesh() {
  EnsureBase();
  return m_base;
}

int SkinnedMeshRenderer::BlendShapeCount() {
  EnsureBase();
  return m_base ? static_cast<int>(m_base->BlendShapeCount()) : 0;
}

int SkinnedMeshRenderer::GetBlendShapeIndex(std::string_view name) {
  EnsureBase();
  return m_base ? m_base->FindBlendShape(name) : -1;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) {
  EnsureBase();
  if (index < 0 || static_cast<size_t>(index) >= m_weights.size()) return 0.0f;
  return m_weights[static_cast<size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  EnsureBase();
  if (index < 0 || static_cast<size_t>(index) >= m_weights.size()) {
    Log::Warning("SkinnedMeshRenderer on '{}': no blend shape {} (it has {})", GetGameObject().Name(), index,
                 m_weights.size());
    return;
  }
  if (!std::isfinite(weight)) {
    Log::Warning("SkinnedMeshRenderer on '{}': blend shape {} refused the non-finite weight {}", GetGameObject().Name(),
                 index, weight);
    return;
  }
  const float clamped = std::clamp(weight, 0.0f, 100.0f);
  // An unchanged weight must not set m_dirty, which would make DrawnMesh rewrite all vertices.
  // Setting 130 on a shape already at 100 ends here.
  if (m_weights[static_cast<size_t>(index)] == clamped) return;
  m_weights[static_cast<size_t>(index)] = clamped;
  m_dirty = true;
}

// Binds the mesh to the bones as they stand at this moment, so they must be in their bind
// placement when this is called. No bone may be null. Everything is checked before anything is
// stored, so a refused skin leaves the previous one in place.
void SkinnedMeshRenderer::SetSkin(std::vector<Transform*> bones, std::vector<SkinWeight> weights) {
  EnsureBase();
  if (!m_base || weights.size() != m_base->VertexCount()) {
    Log::Error("SkinnedMeshRenderer on '{}': a skin needs one weight per vertex ({} given for {})",
               GetGameObject().Name(), weights.size(), m_base ? m_base->VertexCount() : 0);
    return;
  }
  // All four indices must be valid, even those with weight 0, because Skin reads the first bone
  // whatever its weight.
  for (const SkinWeight& w : weights)
    for (uint16_t b : w.bones)
      if (b >= bones.size()) {
        Log::Error("SkinnedMeshRenderer on '{}': a skin weight names bone {} of {}", GetGameObject().Name(), b,
                   bones.size());
        return;
      }
  const glm::mat4 worldToMesh = GetTransform().WorldToLocal();
  m_bones.clear();
  m_bindPoses.clear();
  for (Transform* bone : bones) {
    m_bones.emplace_back(bone);
    // The inverse of the bone's placement in mesh space, which makes every skin matrix the
    // identity until a bone moves relative to the mesh.
    m_bindPoses.push_back(glm::inverse(worldToMesh * bone->LocalToWorld()));
  }
  m_skinWeights = std::move(weights);
  m_skinMatrices.resize(m_bones.size());
  // Per bone, a box round the vertices it moves, wide enough for any mix of blend shapes: the
  // posed boxes then hold the posed mesh without a pass over its vertices each frame.
  const auto& positions = m_base->Positions();
  m_boneBounds.assign(m_bones.size(), Bounds{});
  m_boneMoves.assign(m_bones.size(), 0);
  for (size_t v = 0; v < positions.size(); ++v) {
    glm::vec3 lo = positions[v], hi = positions[v];
    for (const BlendShape& shape : m_base->BlendShapes()) {
      // Shapes that push a vertex down widen only lo, those that push it up only hi. A vertex at x
      // = 1.0 with deltas +0.2 and -0.3 spans 0.7 to 1.2.
      lo += glm::min(shape.positionDeltas[v], glm::vec3(0.0f));
      hi += glm::max(shape.positionDeltas[v], glm::vec3(0.0f));
    }
    const SkinWeight& w = m_skinWeights[v];
    for (size_t k = 0; k < 4; ++k) {
      if (w.weights[k] == 0.0f) continue;
      Bounds& b = m_boneBounds[w.bones[k]];
      // The first vertex replaces the default box, which would otherwise be counted as part of the
      // bone's reach.
      if (!m_boneMoves[w.bones[k]]) b = Bounds{lo, hi};
      b.min = glm::min(b.min, lo);
      b.max = glm::max(b.max, hi);
      m_boneMoves[w.bones[k]] = 1;
    }
  }
  m_pose.rows.assign(m_bones.size() * 3, glm::vec4(0.0f));
  ++m_pose.revision;
  // Both copies were made for the previous skin, and m_morphed may carry its weights.
  m_morphed.reset();
  m_baked.reset();
  m_dirty = true;
}

// Takes a vertex from its bind placement to where the bone has carried it, all in mesh space. A
// bone bound at height 1 and now at 1.5 takes a vertex at 1.2 to 0.2 relative to the bone, then to
// 1.7. A bone that no longer exists gives the identity, so its vertices stay where they were
// bound.
void SkinnedMeshRenderer::ComputeSkinMatrices() {
  const glm::mat4 worldToMesh = GetTransform().WorldToLocal();
  for (size_t i = 0; i < m_bones.size(); ++i) {
    const Transform* bone = m_bones[i].Get();
    m_skinMatrices[i] = bone ? worldToMesh * bone->LocalToWorld() * m_bindPoses[i] : glm::mat4(1.0f);
  }
}

// Refreshes the rows and bounds the GPU path needs. A vertex blended with weights that sum to 1
// lies between the places its bones would each put it, so a box round all posed bone boxes holds
// it.
void SkinnedMeshRenderer::UpdatePose() {
  ComputeSkinMatrices();
  bool changed = false, anyBounds = false;
  Bounds bounds;
  for (size_t i = 0; i < m_skinMatrices.size(); ++i) {
    const glm::mat4& m = m_skinMatrices[i];
    for (int r = 0; r < 3; ++r) {
      // glm indexes by column first, so this gathers one row; the translation ends up in w.
      const glm::vec4 row(m[0][r], m[1][r], m[2][r], m[3][r]);
      glm::vec4& kept = m_pose.rows[i * 3 + static_cast<size_t>(r)];
      // The revision rises only if some row differs, so a figure at rest keeps its revision.
      if (kept != row) {
        kept = row;
        changed = true;
      }
    }
    if (!m_boneMoves[i]) continue;
    const Bounds& b = m_boneBounds[i];
    for (int corner = 0; corner < 8; ++corner) {
      // The bits of corner pick the sides: 5 is binary 101, giving max x, min y and max z.
      const glm::vec3 p((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                        (corner & 4) ? b.max.z : b.min.z);
      const glm::vec3 posed(m * glm::vec4(p, 1.0f));
      if (!anyBounds) bounds = Bounds{posed, posed};
      bounds.min = glm::min(bounds.min, posed);
      bounds.max = glm::max(bounds.max, posed);
      anyBounds = true;
    }
  }
  m_pose.bounds = bounds;
  if (changed) ++m_pose.revision;
}

// Poses the vertices on the CPU into m_skinnedPositions and m_skinnedNormals. Needs one skin
// weight per position, and normals either empty or just as many. Weights are not normalised: a sum
// of 0.5 would pull a vertex halfway to the mesh origin.
void SkinnedMeshRenderer::Skin(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals) {
  ComputeSkinMatrices();
  m_skinnedPositions.resize(positions.size());
  m_skinnedNormals.resize(normals.size());
  for (size_t v = 0; v < positions.size(); ++v) {
    const SkinWeight& w = m_skinWeights[v];
    glm::mat4 m = m_skinMatrices[w.bones[0]] * w.weights[0];
    for (int k = 1; k < 4; ++k)
      if (w.weights[static_cast<size_t>(k)] > 0.0f)
        m += m_skinMatrices[w.bones[static_cast<size_t>(k)]] * w.weights[static_cast<size_t>(k)];
    m_skinnedPositions[v] = glm::vec3(m * glm::vec4(positions[v], 1.0f));
    if (!normals.empty()) {
      // With w = 0 the translation drops out, since a normal is a direction.
      const glm::vec3 n = glm::vec3(m * glm::vec4(normals[v], 0.0f));
      const float len = glm::length(n);
      // Opposed bones can cancel a normal to almost nothing; dividing by that length would give
      // garbage, so the unposed normal is kept.
      m_skinnedNormals[v] = len > 1e-8f ? n / len : normals[v];
    }
  }
}

std::shared_ptr<const Mesh> SkinnedMeshRenderer::DrawnMesh() {
  EnsureBase();
  if (!m_base) return nullptr;
  if (m_base->Revision() != m_morphedFromRevision) {
    // The base changed under us (new vertices, new shapes): start the morphed copy afresh.
    m_morphed.reset();
    m_baked.reset();
    m_morphedFromRevision = m_base->Revision();
    // Weights keep their index; shapes that are new start at 0.
    m_weights.resize(m_base->BlendShapeCount(), 0.0f);
    // Skin weights match vertices by index, so a different vertex count makes them useless and the
    // skin is dropped. With an equal count it stays.
    if (!m_skinWeights.empty() && m_skinWeights.size() != m_base->VertexCount()) {
      m_bones.clear();
      m_skinWeights.clear();
    }
    m_dirty = true;
  }
  const bool anyWeight = Morphed();
  const bool skinned = HasSkin();
  const bool gpuSkin = SkinsOnGpu();
  // Leaves m_dirty as it is, so a copy still holding earlier weights is rewritten before it is
  // next drawn.
  if (!anyWeight && !skinned) return m_base;
  if (!m_morphed && gpuSkin && m_base->BlendShapeCount() == 0 && m_base.use_count() == 1) {
    // Nothing else holds the base and nothing will morph it: it carries the skin itself instead of
    // a copy that does (a person's body is the largest mesh a scene has).
    m_base->SetSkinWeights(m_skinWeights);
    // Read again after attaching the weights, so that this change of our own is not taken for an
    // outside one on the next call.
    m_morphedFromRevision = m_base->Revision();
    m_morphed = m_base;
    m_dirty = false;
  }
  if (!m_morphed) {
    m_morphed = std::make_shared<Mesh>(*m_base);
    // The blend result is written into the copy's vertices, so it needs no shapes of its own.
    m_morphed->ClearBlendShapes();
    if (gpuSkin) m_morphed->SetSkinWeights(m_skinWeights);
    m_dirty = true;
  }
  // Must come before the early return below: bones move without setting m_dirty.
  if (gpuSkin) UpdatePose();
  // The GPU skins the copy where it is: its vertices change only with the blend shapes.
  const bool cpuSkin = skinned && !gpuSkin;
  if (!m_dirty && !cpuSkin) return m_morphed;
  std::span<const glm::vec3> positions = m_base->Positions();
  std::span<const glm::vec3> normals = m_base->Normals();
  if (anyWeight) {
    m_scratchPositions.resize(m_base->VertexCount());
    m_scratchNormals.resize(m_base->HasNormals() ? m_base->VertexCount() : 0);
    m_base->ApplyBlendShapes(m_weights, m_scratchPositions, m_scratchNormals);
    positions = m_scratchPositions;
    normals = m_scratchNormals;
  }
  if (cpuSkin) {
    Skin(positions, normals);
    positions = m_skinnedPositions;
    normals = m_skinnedNormals;
  }
  m_morphed->OverwriteVertices(positions, normals);
  m_dirty = false;
  return m_morphed;
}

// Returns a copy of the mesh carrying the weights, so the caller's mesh stays untouched. The bone
// indices refer to the list given to SetSkin, which must therefore come first. A null mesh gives
// null without an error, which is how a level is removed.
std::shared_ptr<Mesh> SkinnedMeshRenderer::Bound(const char* what, const std::shared_ptr<const Mesh>& mesh,
                                                 std::vector<SkinWeight> weights) const {
  if (!mesh) return nullptr;
  if (!SkinsOnGpu()) {
    Log::Error("SkinnedMeshRenderer on '{}': a {} needs a skin of at most {} bones first", GetGameObject().Name(), what,
               SkinPose::kMaxBones);
    return nullptr;
  }
  if (weights.size() != mesh->VertexCount()) {
    Log::Error("SkinnedMeshRenderer on '{}': a {} needs one weight per vertex ({} given for {})",
               GetGameObject().Name(), what, weights.size(), mesh->VertexCount());
    return nullptr;
  }
  for (const SkinWeight& w : weights)
    for (uint16_t b : w.bones)
      if (b >= m_bones.size()) {
        Log::Error("SkinnedMeshRenderer on '{}': a {}'s weight names bone {} of {}", GetGameObject().Name(), what, b,
                   m_bones.size());
        return nullptr;
      }
  auto bound = std::make_shared<Mesh>(*mesh);
  bound->ClearBlendShapes();
  bound->SetSkinWeights(std::move(weights));
  return bound;
}

void SkinnedMeshRenderer::SetLevelOfDetail(std::shared_ptr<const Mesh> mesh, std::vector<SkinWeight> weights,
                                           float screenHeight) {
  m_lod = Bound("level of detail", mesh, std::move(weights));
  // Without a mesh, or with a height that is not finite, the threshold is 0, which no size on
  // screen falls below.
  m_lodScreenHeight = m_lod && std::isfinite(screenHeight) ? std::clamp(screenHeight, 0.0f, 1.0f) : 0.0f;
}

void SkinnedMeshRenderer::SetShadowLevelOfDetail(std::shared_ptr<const Mesh> mesh, std::vector<SkinWeight> weights) {
  m_shadowLod = Bound("shadow level of detail", mesh, std::move(weights));
}

const std::shared_ptr<Mesh>& SkinnedMeshRenderer::CoarseMesh() {
  static const std::shared_ptr<Mesh> none;
  // After SetSharedMesh, model and shapes no longer describe what is drawn. The static null exists
  // because a reference is returned.
  return m_baseReplaced ? none : m_coarse.Get(model, shapes, GetGameObject().Name());
}

std::shared_ptr<const Mesh> SkinnedMeshRenderer::DrawnLodMesh() {
  // The coarse build knows nothing of the current weights, so a morphed object gets none.
  if (coarseWhileFlat && !HasSkin()) return Morphed() ? nullptr : CoarseMesh();
  // The bones may have been dropped with a base that changed (DrawnMesh).
  if (!m_lod || !SkinsOnGpu() || Morphed()) return nullptr;
  return m_lod;
}

float SkinnedMeshRenderer::LodScreenHeight() const {
  // Flat, the coarser build looks the same at any size.
  return coarseWhileFlat && !HasSkin() ? 1.0f : m_lodScreenHeight;
}

std::shared_ptr<const Mesh> SkinnedMeshRenderer::DrawnShadowMesh() {
  // The bound level comes first because it follows the bones; the coarse build carries no skin and
  // is left to unskinned objects.
  if (m_shadowLod && SkinsOnGpu() && !Morphed()) return m_shadowLod;
  if (!coarseShadow || HasSkin()) return nullptr;
  return CoarseMesh();
}

std::shared_ptr<const Mesh> SkinnedMeshRenderer::BakeMesh() {
  // Runs first because it renews m_morphed and may drop a skin that no longer fits, both of which
  // the lines below rely on.
  std::shared_ptr<const Mesh> drawn = DrawnMesh();
  if (!SkinsOnGpu()) return drawn;
  if (!m_baked) {
    m_baked = std::make_shared<Mesh>(*m_base);
    m_baked->ClearBlendShapes();
  }
  // m_morphed holds the unposed vertices the GPU skins, so the posed ones go into m_baked; writing
  // them back would pose them twice. The next bake overwrites the same mesh.
  Skin(m_morphed->Positions(), m_morphed->Normals());
  m_baked->OverwriteVertices(m_skinnedPositions, m_skinnedNormals);
  return m_baked;
}

// blendShapeWeights gives only the starting weights that EnsureBase copies; later changes go
// through SetBlendShapeWeight.
void SkinnedMeshRenderer::Reflect(TypeRegistry& registry) {
  registry.Register<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer")
      .Field("model", &SkinnedMeshRenderer::model)
      .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights)
      .Field("coarseShadow", &SkinnedMeshRenderer::coarseShadow)
      .Field("coarseWhileFlat", &SkinnedMeshRenderer::coarseWhileFlat)
      .CheckedListField("shapes", &SkinnedMeshRenderer::shapes)
      .CheckedListField("blendShapes", &SkinnedMeshRenderer::blendShapes);
}

} // namespace tq
