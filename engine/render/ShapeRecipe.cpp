/*
 * Turns descriptions of procedural parts into meshes. Validate refuses values out of range; Build
 * checks nothing itself and hands the chosen shape's fields to MeshBuilder, so a recipe should
 * pass Validate first. BuildAll places each part by its Matrix and joins them into one mesh.
 * BuildShared looks the joined Key texts up before building, so equal lists share a mesh for as
 * long as someone holds it.
 */
#include "engine/render/ShapeRecipe.h"

#include "engine/core/Transform.h"
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>

namespace tq {
namespace {

// Infinity would pass the comparison alone, so finiteness is asked for as well; NaN fails both.
bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Error Bad(std::string_view field, std::string_view why) { return Error{fmt::format("/{}: {}", field, why)}; }

} // namespace

Result<void> ShapeRecipe::Validate() const {
  if (!Finite(position)) return Bad("position", "must be finite");
  if (!Finite(rotation)) return Bad("rotation", "must be finite");
  // A zero scale would flatten the part and leave Matrix() without an inverse. Negative values
  // pass and mirror the part.
  if (!Finite(scale) || scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
    return Bad("scale", "must be finite and non-zero");
  if (slot < 0 || slot > 63) return Bad("slot", "must be 0..63");
  const auto positiveSize = [&]() -> Result<void> {
    if (!Positive(size.x) || !Positive(size.y) || !Positive(size.z))
      return Bad("size", "every side must be positive metres");
    return {};
  };
  // Both counts are checked whatever the shape, so a box with rings 0 is refused although Build
  // does not read them for it.
  if (segments < 3 || segments > 512) return Bad("segments", "must be 3..512");
  if (rings < 1 || rings > 512) return Bad("rings", "must be 1..512");
  // From here on a field matters only to the shapes built from it: a sphere with height 0 passes.
  switch (shape) {
  case ShapeKind::Box:
    return positiveSize();
  case ShapeKind::BevelledBox:
    if (!std::isfinite(bevel) || bevel < 0.0f) return Bad("bevel", "must be 0 or more metres");
    if (bevelSegments < 1 || bevelSegments > 64) return Bad("bevelSegments", "must be 1..64");
    return positiveSize();
  case ShapeKind::Cylinder:
  case ShapeKind::Capsule:
    if (!Positive(radius)) return Bad("radius", "must be positive metres");
    if (!Positive(height)) return Bad("height", "must be positive metres");
    return {};
  case ShapeKind::Tube:
    if (!Positive(radius)) return Bad("radius", "must be positive metres");
    // Equal radii would leave the wall no thickness: with radius 0.5, an innerRadius of 0.5 is
    // refused and 0.49 passes.
    if (!Positive(innerRadius) || innerRadius >= radius) return Bad("innerRadius", "must be positive and below radius");
    if (!Positive(height)) return Bad("height", "must be positive metres");
    return {};
  case ShapeKind::Torus:
    if (!Positive(radius)) return Bad("radius", "must be positive metres");
    if (!Positive(minorRadius)) return Bad("minorRadius", "must be positive metres");
    return {};
  case ShapeKind::Sphere:
    if (!Positive(radius)) return Bad("radius", "must be positive metres");
    return {};
  case ShapeKind::Plane:
    if (!Positive(size.x) || !Positive(size.z)) return Bad("size", "x (width) and z (depth) must be positive metres");
    if (subdivisions < 1 || subdivisions > 256) return Bad("subdivisions", "must be 1..256");
    return {};
  case ShapeKind::Extrude:
    if (points.size() < 3) return Bad("points", "an outline needs at least 3 points");
    if (!Positive(depth)) return Bad("depth", "must be positive metres");
    return {};
  case ShapeKind::Lathe:
    if (points.size() < 2) return Bad("points", "a profile needs at least 2 points");
    return {};
  }
  // Reached only by a value outside the enum, since every named kind returns above.
  return Bad("shape", "unknown shape");
}

Mesh ShapeRecipe::Build() const {
  switch (shape) {
  case ShapeKind::Box:
    return MeshBuilder::Box(size);
  case ShapeKind::BevelledBox:
    return MeshBuilder::BevelledBox(size, bevel, bevelSegments);
  case ShapeKind::Cylinder:
    return MeshBuilder::Cylinder(radius, height, segments, capped);
  case ShapeKind::Tube:
    return MeshBuilder::Tube(radius, innerRadius, height, segments);
  case ShapeKind::Torus:
    return MeshBuilder::Torus(radius, minorRadius, segments, rings);
  case ShapeKind::Sphere:
    return MeshBuilder::Sphere(radius, segments, rings);
  case ShapeKind::Capsule:
    return MeshBuilder::Capsule(radius, height, segments, rings);
  case ShapeKind::Plane:
    return MeshBuilder::Plane(size.x, size.z, subdivisions);
  case ShapeKind::Extrude:
    return MeshBuilder::Extrude(points, depth, smoothAngle);
  case ShapeKind::Lathe:
    return MeshBuilder::Lathe(points, segments, smoothAngle);
  }
  return Mesh();
}

// Applies scale first, then rotation, then position. Without rotation, scale 2 and position (0,
// 0.3, 1.2) take the point (1, 0, 0) to (2, 0.3, 1.2); the position itself is not scaled.
glm::mat4 ShapeRecipe::Matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
  m *= glm::mat4_cast(QuatFromEuler(rotation));
  return glm::scale(m, scale);
}

ShapeRecipe ShapeRecipe::Coarser() const {
  // Halved, but never below what still reads as the shape: an octagon for a round part, three
  // rings round a torus tube.
  const auto halved = [](int count, int least) { return std::max(std::min(count, least), count / 2); };
  ShapeRecipe coarse = *this;
  coarse.segments = halved(segments, 8);
  coarse.rings = halved(rings, 3);
  coarse.bevelSegments = halved(bevelSegments, 1);
  coarse.subdivisions = halved(subdivisions, 1);
  return coarse;
}

// Holds every field that shapes, places or colours the part, so a new field that changes the mesh
// must be added here, or different parts would share one mesh. Floats are written with enough
// digits to tell any two values apart.
std::string ShapeRecipe::Key() const {
  std::string key = fmt::format("{}|{},{},{}|{},{},{},{},{},{}|{},{},{}|{}|{}|", static_cast<int>(shape), size.x,
                                size.y, size.z, radius, innerRadius, minorRadius, height, bevel, depth, segments, rings,
                                subdivisions, capped, smoothAngle);
  key += fmt::format("{}|", bevelSegments);
  for (const glm::vec2& p : points) key += fmt::format("{},{};", p.x, p.y);
  key += fmt::format("|{},{},{}|{},{},{}|{},{},{}|{}|{},{},{},{}", position.x, position.y, position.z, rotation.x,
                     rotation.y, rotation.z, scale.x, scale.y, scale.z, slot, color.r, color.g, color.b, color.a);
  return key;
}

Mesh ShapeRecipe::BuildAll(std::span<const ShapeRecipe> parts, const std::string& name) {
  Mesh mesh(name);
  for (const ShapeRecipe& part : parts) {
    Mesh built = part.Build();
    // The colours go on before Append, while the part is still a mesh of its own and one colour
    // fits all its vertices.
    if (part.color != Color::White()) built.SetColors(std::vector<Color>(built.VertexCount(), part.color));
    MeshBuilder::Append(mesh, built, part.Matrix(), part.slot);
  }
  mesh.ShrinkToFit();
  return mesh;
}

std::shared_ptr<Mesh> ShapeRecipe::BuildShared(std::span<const ShapeRecipe> parts, const std::string& name) {
  // Scenes repeat the same parts many times (bolts, shelves); one mesh each keeps uploads and
  // draw batches few.
  static std::map<std::string, std::weak_ptr<Mesh>> cache;
  // The order of the parts counts, but the name does not: a hit returns the mesh under the name
  // its first builder gave it.
  std::string key;
  for (const ShapeRecipe& part : parts) key += part.Key() + "\n";
  // The cache holds weak references, so an entry can outlive its mesh; lock() then gives null and
  // the mesh is built again into the same entry.
  if (auto it = cache.find(key); it != cache.end())
    if (auto mesh = it->second.lock()) return mesh;
  auto mesh = std::make_shared<Mesh>(BuildAll(parts, name));
  cache[key] = mesh;
  // Entries of freed meshes are swept out only once the map has passed 4096; those still in use
  // stay, however many there are.
  if (cache.size() > 4096) std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
  return mesh;
}

} // namespace tq
