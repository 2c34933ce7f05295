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

std::shared_ptr<const Mesh> SkinnedMeshRenderer::DrawnMesh() {
  EnsureBase();
  if (!m_base) return nullptr;
  if (m_base->Revision() != m_morphedFromRevision) {
    // The base changed under us (new vertices, new shapes): start the morphed copy afresh.
    m_morphed.reset();
    m_morphedFromRevision = m_base->Revision();
    m_weights.resize(m_base->BlendShapeCount(), 0.0f);
    m_dirty = true;
  }
  const bool anyWeight = std::any_of(m_weights.begin(), m_weights.end(), [](float w) { return w > 0.0f; });
  if (!anyWeight) return m_base;
  if (!m_morphed) {
    m_morphed = std::make_shared<Mesh>(*m_base);
    m_morphed->ClearBlendShapes();
    m_dirty = true;
  }
  if (m_dirty) {
    std::vector<glm::vec3> positions(m_base->VertexCount());
    std::vector<glm::vec3> normals(m_base->HasNormals() ? m_base->VertexCount() : 0);
    m_base->ApplyBlendShapes(m_weights, positions, normals);
    m_morphed->SetPositions(std::move(positions));
    if (m_base->HasNormals()) m_morphed->SetNormals(std::move(normals));
    m_dirty = false;
  }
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
