/*
 * Stores a triangle mesh as parallel vertex arrays, an index list, optional sub-mesh ranges and
 * blend shapes. Positions set the vertex count, and every other vertex array should be empty or
 * equally long. The bulk setters do not compare lengths, so arrays can be replaced one after
 * another and Validate() run at the end. AddVertex and AddTriangle grow the mesh step by step
 * instead, keeping the arrays aligned. Changes to the content finish with Touch(); Reserve and
 * ShrinkToFit affect only capacity and do not call it.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace tq {
namespace {

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

// Without blend shapes the count may change, but the other vertex arrays are not resized to
// follow; the caller replaces them too.
void Mesh::SetPositions(std::vector<glm::vec3> positions) {
  // Blend shape deltas are per vertex; a new count would leave them pointing at nothing.
  assert(m_blendShapes.empty() || positions.size() == m_positions.size());
  m_positions = std::move(positions);
  Touch();
}

// Copies into the existing buffers, so nothing is reallocated and the vertex count stays fixed.
// Empty normals leave the current ones in place.
void Mesh::OverwriteVertices(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals) {
  assert(positions.size() == m_positions.size() && (normals.empty() || normals.size() == m_normals.size()));
  std::copy(positions.begin(), positions.end(), m_positions.begin());
  std::copy(normals.begin(), normals.end(), m_normals.begin());
  Touch();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
  m_normals = std::move(normals);
  Touch();
}

void Mesh::SetUvs(std::vector<glm::vec2> uvs) {
  m_uvs = std::move(uvs);
  Touch();
}

void Mesh::SetColors(std::vector<Color> colors) {
  m_colors = std::move(colors);
  Touch();
}

void Mesh::SetSkinWeights(std::vector<SkinWeight> weights) {
  m_skinWeights = std::move(weights);
  Touch();
}

void Mesh::SetIndices(std::vector<uint32_t> indices) {
  assert(indices.size() % 3 == 0);
  m_indices = std::move(indices);
  Touch();
}

uint32_t Mesh::AddVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  // Appending both attributes only keeps them in step if they already were.
  assert(m_normals.size() == m_positions.size() && m_uvs.size() == m_positions.size());
  const auto index = static_cast<uint32_t>(m_positions.size());
  m_positions.push_back(position);
  m_normals.push_back(normal);
  m_uvs.push_back(uv);
  // An empty optional array means the mesh lacks that attribute. Appending to it would leave one
  // entry against many vertices, so only arrays in use grow, with white as the neutral colour.
  if (!m_colors.empty()) m_colors.push_back(Color::White());
  if (!m_skinWeights.empty()) m_skinWeights.emplace_back();
  for (BlendShape& shape : m_blendShapes) {
    // A zero delta keeps existing shapes from moving the new vertex.
    shape.positionDeltas.emplace_back(0.0f);
    if (!shape.normalDeltas.empty()) shape.normalDeltas.emplace_back(0.0f);
  }
  Touch();
  return index;
}

uint32_t Mesh::AddVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv, Color color) {
  const uint32_t index = AddVertex(position, normal, uv);
  // The first coloured vertex creates the array. After 3 uncoloured vertices, the call above gives
  // 4 positions and no colours; this fills 4 whites and the last one then takes the given colour.
  m_colors.resize(m_positions.size(), Color::White());
  m_colors.back() = color;
  return index;
}

// The three vertices must already exist. When explicit sub-meshes are set, their ranges do not
// grow to include the new triangle.
void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  assert(a < m_positions.size() && b < m_positions.size() && c < m_positions.size());
  m_indices.insert(m_indices.end(), {a, b, c});
  Touch();
}

void Mesh::Reserve(size_t extraVertices, size_t extraIndices) {
  const size_t vertices = m_positions.size() + extraVertices;
  m_positions.reserve(vertices);
  m_normals.reserve(vertices);
  m_uvs.reserve(vertices);
  if (!m_colors.empty()) m_colors.reserve(vertices);
  if (!m_skinWeights.empty()) m_skinWeights.reserve(vertices);
  m_indices.reserve(m_indices.size() + extraIndices);
}

// The vectors keep their capacity, so refilling to a similar size need not allocate. The name
// stays.
void Mesh::Clear() {
  m_positions.clear();
  m_normals.clear();
  m_uvs.clear();
  m_colors.clear();
  m_skinWeights.clear();
  m_indices.clear();
  m_subMeshes.clear();
  m_blendShapes.clear();
  Touch();
}

size_t Mesh::SubMeshCount() const {
  if (!m_subMeshes.empty()) return m_subMeshes.size();
  // A mesh with indices but no explicit sub-meshes counts as one, which GetSubMesh builds on
  // demand to span the whole index list.
  return m_indices.empty() ? 0 : 1;
}

SubMesh Mesh::GetSubMesh(size_t i) const {
  assert(i < SubMeshCount());
  if (!m_subMeshes.empty()) return m_subMeshes[i];
  return SubMesh{0, static_cast<uint32_t>(m_indices.size()), 0};
}

void Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes) {
  m_subMeshes = std::move(subMeshes);
  Touch();
}

bool Mesh::AddBlendShape(BlendShape shape) {
  assert(shape.positionDeltas.size() == m_positions.size());
  assert(shape.normalDeltas.empty() || shape.normalDeltas.size() == m_positions.size());
  // Names must be unique because FindBlendShape returns the first match, so a second shape of the
  // same name could not be found by name.
  if (FindBlendShape(shape.name) >= 0) {
    Log::Error("mesh '{}': blend shape '{}' already exists; rename the new one", m_name, shape.name);
    return false;
  }
  m_blendShapes.push_back(std::move(shape));
  Touch();
  return true;
}

int Mesh::FindBlendShape(std::string_view name) const {
  for (size_t i = 0; i < m_blendShapes.size(); ++i)
    if (m_blendShapes[i].name == name) return static_cast<int>(i);
  return -1;
}

void Mesh::ShrinkToFit() {
  m_positions.shrink_to_fit();
  m_normals.shrink_to_fit();
  m_uvs.shrink_to_fit();
  m_colors.shrink_to_fit();
  m_skinWeights.shrink_to_fit();
  m_indices.shrink_to_fit();
  m_subMeshes.shrink_to_fit();
}

void Mesh::ClearBlendShapes() {
  m_blendShapes.clear();
  Touch();
}

// Computes base plus the sum of t * delta, where weight i belongs to blend shape i. A weight of 50
// gives t = 0.5, so a delta of (0, 2, 0) moves the vertex by (0, 1, 0). Shapes beyond the end of
// the weights have no effect, and the mesh itself is not changed.
void Mesh::ApplyBlendShapes(std::span<const float> weights0to100, std::vector<glm::vec3>& outPositions,
                            std::vector<glm::vec3>& outNormals) const {
  assert(weights0to100.size() <= m_blendShapes.size());
  // assign() reuses the buffers when they are big enough, which is the steady per-frame case.
  outPositions.assign(m_positions.begin(), m_positions.end());
  outNormals.assign(m_normals.begin(), m_normals.end());

  bool normalsMoved = false;
  // Keeps the loop in range when asserts are compiled out.
  const size_t count = std::min(weights0to100.size(), m_blendShapes.size());
  for (size_t s = 0; s < count; ++s) {
    const float w = weights0to100[s];
    // NaN fails both comparisons and is treated as 0, like any other weight outside the range.
    const float t = w > 0.0f ? std::min(w, 100.0f) * 0.01f : 0.0f;
    if (t == 0.0f) continue;
    const BlendShape& shape = m_blendShapes[s];
    for (size_t v = 0; v < outPositions.size(); ++v) outPositions[v] += t * shape.positionDeltas[v];
    if (!shape.normalDeltas.empty() && !outNormals.empty()) {
      for (size_t v = 0; v < outNormals.size(); ++v) outNormals[v] += t * shape.normalDeltas[v];
      normalsMoved = true;
    }
  }
  // If no shape changed the normals, they remain exact copies of the base and need no rescaling.
  if (!normalsMoved) return;
  for (glm::vec3& n : outNormals) {
    const float length = glm::length(n);
    // Deltas can cancel a normal almost completely; such a vector is left as it is rather than
    // divided by nearly zero.
    if (length > 1e-12f) n /= length;
  }
}

Bounds Mesh::ComputeBounds() const {
  if (m_positions.empty()) return {};
  // Starts from a real vertex, not from zero, which would pull the origin into the box: x values 5
  // and 7 give 5..7, not 0..7.
  Bounds b{m_positions.front(), m_positions.front()};
  for (const glm::vec3& p : m_positions) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

// Sums the face normals at each vertex, so triangles sharing an index shade smoothly, while
// vertices duplicated along an edge keep it hard. Indices must be in range, which Validate() can
// confirm beforehand.
void Mesh::RecalculateNormals() {
  std::vector<glm::vec3> normals(m_positions.size(), glm::vec3(0.0f));
  for (size_t i = 0; i + 2 < m_indices.size(); i += 3) {
    const uint32_t a = m_indices[i], b = m_indices[i + 1], c = m_indices[i + 2];
    // The unnormalised cross product is twice the area, so larger triangles weigh more.
    const glm::vec3 n = glm::cross(m_positions[b] - m_positions[a], m_positions[c] - m_positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (glm::vec3& n : normals) {
    const float length = glm::length(n);
    // Vertices used by no triangle, or only by ones without area, get a unit up vector instead of
    // a division by zero.
    n = length > 1e-20f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
  }
  m_normals = std::move(normals);
  Touch();
}

// Returns the first problem found, with the mesh's name in front. Optional arrays may be empty; a
// mesh with no vertices passes only if it has no indices either.
Result<void> Mesh::Validate() const {
  const size_t n = m_positions.size();
  auto fail = [this](std::string what) { return Error{fmt::format("mesh '{}': {}", m_name, what)}; };
  if (!m_normals.empty() && m_normals.size() != n)
    return fail(fmt::format("{} normals for {} vertices", m_normals.size(), n));
  if (!m_uvs.empty() && m_uvs.size() != n) return fail(fmt::format("{} UVs for {} vertices", m_uvs.size(), n));
  if (!m_colors.empty() && m_colors.size() != n)
    return fail(fmt::format("{} colours for {} vertices", m_colors.size(), n));
  if (!m_skinWeights.empty() && m_skinWeights.size() != n)
    return fail(fmt::format("{} skin weights for {} vertices", m_skinWeights.size(), n));
  for (size_t v = 0; v < n; ++v)
    if (!Finite(m_positions[v])) return fail(fmt::format("position {} is not a finite number", v));
  if (m_indices.size() % 3 != 0)
    return fail(fmt::format("{} indices is not a whole number of triangles", m_indices.size()));
  for (size_t i = 0; i < m_indices.size(); ++i)
    if (m_indices[i] >= n) return fail(fmt::format("index {} at {} is out of range ({} vertices)", m_indices[i], i, n));
  for (size_t s = 0; s < m_subMeshes.size(); ++s) {
    const SubMesh& sub = m_subMeshes[s];
    if (sub.indexStart % 3 != 0 || sub.indexCount % 3 != 0)
      return fail(fmt::format("sub-mesh {} does not start and end on whole triangles", s));
    // Added in 64 bits because a 32-bit sum can wrap: start 4294967295 plus count 3 would become 2
    // and pass the test.
    if (uint64_t{sub.indexStart} + sub.indexCount > m_indices.size())
      return fail(fmt::format("sub-mesh {} runs past the {} indices", s, m_indices.size()));
    if (sub.materialSlot < 0) return fail(fmt::format("sub-mesh {} has negative material slot", s));
  }
  for (const BlendShape& shape : m_blendShapes) {
    if (shape.positionDeltas.size() != n)
      return fail(
          fmt::format("blend shape '{}' has {} deltas for {} vertices", shape.name, shape.positionDeltas.size(), n));
    if (!shape.normalDeltas.empty() && shape.normalDeltas.size() != n)
      return fail(fmt::format("blend shape '{}' has {} normal deltas for {} vertices", shape.name,
                              shape.normalDeltas.size(), n));
  }
  return {};
}

} // namespace tq
