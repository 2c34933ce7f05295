#pragma once
// CPU-side triangle mesh: vertex attributes, an index list split into material sub-meshes, and
// blend shapes. The GL backend uploads it again whenever Revision() changes.
//
// Conventions: positions in metres, counter-clockwise front faces, unit normals, UV (0,0) at the
// bottom left of a texture (images are flipped on upload). Normals, UVs and colours are each
// either empty or one per vertex.

#include "engine/core/Color.h"
#include "engine/core/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq {

/// Axis-aligned box, metres.
struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Size() const { return max - min; }
  glm::vec3 Extents() const { return (max - min) * 0.5f; }
  /// True when `p` lies inside or on the box.
  bool Contains(glm::vec3 p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
};

/// A run of the index list drawn with one material.
struct SubMesh {
  uint32_t indexStart = 0; ///< first index; a multiple of 3
  uint32_t indexCount = 0; ///< number of indices; a multiple of 3
  int materialSlot = 0;    ///< index into the renderer's material list

  friend bool operator==(const SubMesh&, const SubMesh&) = default;
};

/// The bones that move one vertex and how much (weights sum to 1; unused entries weigh 0).
struct SkinWeight {
  std::array<uint16_t, 4> bones{};
  std::array<float, 4> weights{};
};

/// A named morph target: per-vertex offsets that apply in full at weight 100.
struct BlendShape {
  std::string name;
  std::vector<glm::vec3> positionDeltas; ///< metres, one per vertex
  std::vector<glm::vec3> normalDeltas;   ///< one per vertex, or empty when the shape keeps the normals
};

class Mesh {
public:
  Mesh() = default;
  explicit Mesh(std::string name) : m_name(std::move(name)) {}

  /// Name used in log lines and validation messages.
  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  /// Bumped by every change to vertices, indices, sub-meshes or blend shapes; the GPU side
  /// re-uploads when it differs from the revision it last saw.
  uint64_t Revision() const { return m_revision; }

  // --- Vertices and indices ------------------------------------------------------------------

  size_t VertexCount() const { return m_positions.size(); } ///< number of positions
  size_t IndexCount() const { return m_indices.size(); }    ///< three per triangle
  size_t TriangleCount() const { return m_indices.size() / 3; }
  bool Empty() const { return m_positions.empty(); } ///< true with no vertices

  // Read-only attribute arrays for the GPU upload and for tests; edit through the setters below.
  const std::vector<glm::vec3>& Positions() const { return m_positions; } ///< metres
  const std::vector<glm::vec3>& Normals() const { return m_normals; }     ///< unit vectors
  const std::vector<glm::vec2>& Uvs() const { return m_uvs; }             ///< texture coordinates, 0..1 for builders
  const std::vector<Color>& Colors() const { return m_colors; }           ///< linear RGBA per vertex
  const std::vector<uint32_t>& Indices() const { return m_indices; }      ///< counter-clockwise triangles
  bool HasNormals() const { return !m_normals.empty(); }
  bool HasUvs() const { return !m_uvs.empty(); }
  bool HasColors() const { return !m_colors.empty(); }
  /// Bones and weights per vertex for skinning on the GPU; empty for a mesh drawn as it is.
  const std::vector<SkinWeight>& SkinWeights() const { return m_skinWeights; }
  bool HasSkinWeights() const { return !m_skinWeights.empty(); }

  /// Replaces the positions (metres). With blend shapes present the vertex count must not change.
  void SetPositions(std::vector<glm::vec3> positions);
  /// Overwrites positions and normals in place (each the vertex count, normals may be empty when
  /// the mesh has none); allocates nothing. Skinned renderers call it every frame.
  void OverwriteVertices(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals);
  /// Replaces the normals: one unit vector per vertex, or empty.
  void SetNormals(std::vector<glm::vec3> normals);
  /// Replaces the UVs: one per vertex, or empty.
  void SetUvs(std::vector<glm::vec2> uvs);
  /// Replaces the vertex colours: one per vertex, or empty for none (the material colour alone).
  void SetColors(std::vector<Color> colors);
  /// Replaces the skin weights: one per vertex, or empty. Bone indices are into the skin the
  /// drawing renderer binds (SkinnedMeshRenderer::SetSkin).
  void SetSkinWeights(std::vector<SkinWeight> weights);
  /// Replaces the triangle list (three indices per counter-clockwise triangle).
  void SetIndices(std::vector<uint32_t> indices);

  /// Appends a vertex and returns its index. Keeps every attribute in step: a mesh with colours
  /// gets white, skin weights and blend shapes get zeros. Builders and game code drawing custom shapes call it.
  uint32_t AddVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv);
  /// Appends a vertex with a colour; the mesh gains white colours for earlier vertices if it had none.
  uint32_t AddVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv, Color color);
  /// Appends one counter-clockwise triangle of existing vertices.
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  /// Reserves room for this many more vertices and indices.
  void Reserve(size_t extraVertices, size_t extraIndices);
  /// Removes all vertices, indices, sub-meshes, skin weights and blend shapes; keeps the name.
  void Clear();

  // --- Sub-meshes ----------------------------------------------------------------------------
  // With none set, the whole index list is one sub-mesh drawn with material slot 0.

  /// Number of sub-meshes, counting the implicit one when none are set (0 for no indices).
  size_t SubMeshCount() const;
  /// Sub-mesh `i` < SubMeshCount().
  SubMesh GetSubMesh(size_t i) const;
  /// Replaces the sub-mesh list; an empty list returns to the implicit single sub-mesh.
  void SetSubMeshes(std::vector<SubMesh> subMeshes);
  /// Explicitly stored sub-meshes only (empty when implicit).
  const std::vector<SubMesh>& StoredSubMeshes() const { return m_subMeshes; }

  // --- Blend shapes --------------------------------------------------------------------------

  size_t BlendShapeCount() const { return m_blendShapes.size(); }
  /// Shape `i` < BlendShapeCount(); its index is its slot in the weights given to ApplyBlendShapes.
  const BlendShape& GetBlendShape(size_t i) const { return m_blendShapes.at(i); }
  const std::vector<BlendShape>& BlendShapes() const { return m_blendShapes; }
  /// Adds a shape whose deltas match the vertex count. A duplicate name logs an error and
  /// returns false without adding.
  bool AddBlendShape(BlendShape shape);
  /// Index of the shape with this exact name, or -1.
  int FindBlendShape(std::string_view name) const;
  /// Removes every blend shape.
  void ClearBlendShapes();

  /// Writes the morphed vertices: base + sum(weight/100 * delta), with weights clamped to
  /// 0..100; morphed normals are renormalised. `weights` has one entry per shape (missing
  /// trailing entries count as 0). Does not allocate when the outputs already have VertexCount()
  /// entries (outNormals: 0 when the mesh has no normals). Skinned renderers call it each frame.
  void ApplyBlendShapes(std::span<const float> weights0to100, std::vector<glm::vec3>& outPositions,
                        std::vector<glm::vec3>& outNormals) const;

  // --- Derived data --------------------------------------------------------------------------

  /// Gives back the arrays' spare room, left by building a mesh part after part. Changes no
  /// vertex, so the revision stays.
  void ShrinkToFit();
  /// Smallest box around all positions (metres); an empty mesh gives a zero box at the origin.
  Bounds ComputeBounds() const;
  /// Rebuilds normals from the triangles, area-weighted; vertices shared by triangles are
  /// smoothed, split vertices keep hard edges. A vertex on no triangle gets +Y.
  void RecalculateNormals();
  /// Checks that attribute counts, indices, sub-mesh ranges and blend shapes fit together;
  /// the error names the mesh and the first problem. Loaders call it on meshes from data.
  Result<void> Validate() const;

private:
  friend class MeshBuilder; // Append grows every array in place rather than copying them out and back.

  void Touch() { ++m_revision; }

  std::string m_name;
  uint64_t m_revision = 0;
  std::vector<glm::vec3> m_positions;
  std::vector<glm::vec3> m_normals;
  std::vector<glm::vec2> m_uvs;
  std::vector<Color> m_colors;
  std::vector<SkinWeight> m_skinWeights;
  std::vector<uint32_t> m_indices;
  std::vector<SubMesh> m_subMeshes;
  std::vector<BlendShape> m_blendShapes;
};

} // namespace tq
