/*
 * Checks a dent-like vertex push read from a scene file and turns it into per-vertex deltas for
 * one mesh. Make computes position deltas first, then derives normal deltas by comparing
 * recalculated normals before and after the push.
 */
#include "engine/render/BlendShapeRecipe.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace tq {

Result<void> BlendShapeRecipe::Validate() const {
  if (name.empty()) return Error{"/name: a blend shape needs a name"};
  if (!std::isfinite(radius) || radius <= 0.0f) return Error{"/radius: must be positive metres"};
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(center[i]) || !std::isfinite(offset[i])) return Error{"/center, /offset: must be finite"};
  return {};
}

BlendShape BlendShapeRecipe::Make(const Mesh& mesh) const {
  BlendShape shape;
  shape.name = name;
  const auto& positions = mesh.Positions();
  shape.positionDeltas.resize(positions.size(), glm::vec3(0.0f));
  bool moved = false;
  for (size_t i = 0; i < positions.size(); ++i) {
    // With radius 0.25, a vertex 0.125 from the centre has d = 0.5 and t = 0.5, so it moves by
    // 0.25 * 2 = half of offset.
    const float d = glm::length(positions[i] - center) / radius;
    if (d >= 1.0f) continue;
    const float t = 1.0f - d;
    shape.positionDeltas[i] = offset * (t * t * (3.0f - 2.0f * t));
    moved = true;
  }
  if (!moved || !mesh.HasNormals()) return shape;
  // Shading must follow the dent, so the normals of the fully displaced surface become deltas.
  Mesh displaced = mesh;
  displaced.ClearBlendShapes();
  std::vector<glm::vec3> movedPositions = positions;
  for (size_t i = 0; i < positions.size(); ++i) movedPositions[i] += shape.positionDeltas[i];
  displaced.SetPositions(std::move(movedPositions));
  displaced.RecalculateNormals();
  // The baseline is recalculated too, so authored normals that differ from calculated ones do not
  // leak into the deltas.
  Mesh original = mesh;
  original.ClearBlendShapes();
  original.RecalculateNormals();
  shape.normalDeltas.resize(positions.size(), glm::vec3(0.0f));
  for (size_t i = 0; i < positions.size(); ++i) shape.normalDeltas[i] = displaced.Normals()[i] - original.Normals()[i];
  return shape;
}

} // namespace tq
