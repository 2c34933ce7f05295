#pragma once
// The bones of one skinned renderer as the vertex shader reads them this frame. The mesh it draws
// carries the bone indices and weights per vertex (Mesh::SkinWeights) and is uploaded once; only
// these rows change from frame to frame.

#include "engine/render/Mesh.h"

#include <cstddef>
#include <cstdint>
#include <glm/vec4.hpp>
#include <vector>

namespace tq {

struct SkinPose {
  /// Bones one draw can take (the uniform array of the skinned shaders; GLSL ES 3.00 guarantees
  /// 256 vertex uniform vectors, three per bone).
  static constexpr size_t kMaxBones = 64;

  /// Per bone, rows 0..2 of its mesh-space skin matrix (the bone now times its inverse bind
  /// placement); row 3 is always (0, 0, 0, 1).
  std::vector<glm::vec4> rows;
  /// Holds every skinned vertex this frame, in mesh space (metres).
  Bounds bounds;
  /// Changes whenever the rows change.
  uint64_t revision = 1;

  size_t BoneCount() const { return rows.size() / 3; }
};

} // namespace tq
