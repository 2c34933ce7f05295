#pragma once
// A morph target described in a scene file as a smooth push of the vertices near a point, e.g. a
// dent in a car door: {"name": "Dent", "center": [0.9, 0.5, 0.2], "radius": 0.25,
// "offset": [-0.06, 0, 0]}. At weight 100 a vertex at the centre moves by `offset`, vertices
// further out less (smoothstep falloff), those beyond `radius` not at all.

#include "engine/core/Result.h"
#include "engine/render/Mesh.h"

#include <glm/vec3.hpp>
#include <string>

namespace tq {

struct BlendShapeRecipe {
  using IsFieldRecord = void;

  std::string name;
  glm::vec3 center{0.0f}; ///< mesh space, metres
  float radius = 0.2f;    ///< metres
  glm::vec3 offset{0.0f}; ///< displacement at the centre at weight 100, metres

  /// Checks the name and sizes; the message names the first bad field.
  Result<void> Validate() const;
  /// The blend shape for `mesh` (deltas per vertex; normals follow the displaced surface).
  BlendShape Make(const Mesh& mesh) const;
};

} // namespace tq
