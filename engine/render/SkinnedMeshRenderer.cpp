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
  m_baseReady = true;
  std::shared_ptr<Mesh> source = BuildMeshSource(model, shapes, GetGameObject().Name());
  if (!source)
    if (MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>()) source = filter->SharedMesh();
  if (!source) return;
  if (!blendShapes.empty()) {
    // The base may be shared with other objects; the added shapes belong to this renderer only.
    auto own = std::make_shared<Mesh>(*source);
    for (const BlendShapeRecipe& spec : blendShapes) own->AddBlendShape(spec.Make(*own));
    source = std::move(own);
  }
  m_base = std::move(source);
  m_weights.assign(m_base->BlendShapeCount(), 0.0f);
  for (size_t i = 0; i < m_weights.size() && i < blendShapeWeights.size(); ++i)
    m_weights[i] = std::clamp(blendShapeWeights[i], 0.0f, 100.0f);
  m_dirty = true;
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  m_base = std::move(mesh);
  m_baseReady = true;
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
  if (m_weights[static_cast<size_t>(index)] == clamped) return;
  m_weights[static_cast<size_t>(index)] = clamped;
  m_dirty = true;
}

void SkinnedMeshRenderer::SetSkin(std::vector<Transform*> bones, std::vector<SkinWeight> weights) {
  EnsureBase();
  if (!m_base || weights.size() != m_base->VertexCount()) {
    Log::Error("SkinnedMeshRenderer on '{}': a skin needs one weight per vertex ({} given for {})",
               GetGameObject().Name(), weights.size(), m_base ? m_base->VertexCount() : 0);
    return;
  }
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
    m_bindPoses.push_back(glm::inverse(worldToMesh * bone->LocalToWorld()));
  }
  m_skinWeights = std::move(weights);
  m_skinMatrices.resize(m_bones.size());
  m_dirty = true;
}

void SkinnedMeshRenderer::Skin(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals) {
  const glm::mat4 worldToMesh = GetTransform().WorldToLocal();
  for (size_t i = 0; i < m_bones.size(); ++i) {
    const Transform* bone = m_bones[i].Get();
    m_skinMatrices[i] = bone ? worldToMesh * bone->LocalToWorld() * m_bindPoses[i] : glm::mat4(1.0f);
  }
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
      const glm::vec3 n = glm::vec3(m * glm::vec4(normals[v], 0.0f));
      const float len = glm::length(n);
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
    m_morphedFromRevision = m_base->Revision();
    m_weights.resize(m_base->BlendShapeCount(), 0.0f);
    if (!m_skinWeights.empty() && m_skinWeights.size() != m_base->VertexCount()) {
      m_bones.clear();
      m_skinWeights.clear();
    }
    m_dirty = true;
  }
  const bool anyWeight = std::any_of(m_weights.begin(), m_weights.end(), [](float w) { return w > 0.0f; });
  const bool skinned = !m_bones.empty();
  if (!anyWeight && !skinned) return m_base;
  if (!m_morphed) {
    m_morphed = std::make_shared<Mesh>(*m_base);
    m_morphed->ClearBlendShapes();
    m_dirty = true;
  }
  if (!m_dirty && !skinned) return m_morphed;
  std::span<const glm::vec3> positions = m_base->Positions();
  std::span<const glm::vec3> normals = m_base->Normals();
  if (anyWeight) {
    m_scratchPositions.resize(m_base->VertexCount());
    m_scratchNormals.resize(m_base->HasNormals() ? m_base->VertexCount() : 0);
    m_base->ApplyBlendShapes(m_weights, m_scratchPositions, m_scratchNormals);
    positions = m_scratchPositions;
    normals = m_scratchNormals;
  }
  if (skinned) {
    Skin(positions, normals);
    positions = m_skinnedPositions;
    normals = m_skinnedNormals;
  }
  m_morphed->OverwriteVertices(positions, normals);
  m_dirty = false;
  return m_morphed;
}

void SkinnedMeshRenderer::Reflect(TypeRegistry& registry) {
  registry.Register<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer")
      .Field("model", &SkinnedMeshRenderer::model)
      .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights)
      .CheckedListField("shapes", &SkinnedMeshRenderer::shapes)
      .CheckedListField("blendShapes", &SkinnedMeshRenderer::blendShapes);
}

} // namespace tq
