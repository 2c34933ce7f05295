#pragma once
// Procedural meshes: the workshop, cars, tools and characters are composed from these shapes.
//
// Every builder returns a mesh with unit outward normals, UVs in 0..1 that are never mirrored,
// counter-clockwise front faces and sizes in metres. Round shapes turn about the Y axis. Solids
// are centred on the origin; Plane lies in y = 0, Extrude is centred along Z and Lathe keeps the
// heights of its profile. Bad arguments (non-positive or non-finite sizes, too few points) log an
// error and return an empty mesh; too few segments are raised to the minimum.

#include "engine/render/Mesh.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

namespace tq {

class MeshBuilder {
public:
  /// Default largest angle (degrees) between neighbouring faces that Extrude and Lathe smooth over.
  static constexpr float kDefaultSmoothAngle = 30.0f;

  /// Box of `size` metres (x, y, z), centred; one 0..1 UV square per face.
  static Mesh Box(glm::vec3 size);
  /// Box of `size` metres with edges and corners rounded to `bevelRadius` metres (clamped to half the
  /// smallest side) over `segments` steps per quarter turn, rounded up to even; radius 0 is a Box.
  static Mesh BevelledBox(glm::vec3 size, float bevelRadius, int segments);
  /// Cylinder along Y from -height/2 to +height/2, `segments` (>= 3) around; caps are planar-mapped discs.
  static Mesh Cylinder(float radius, float height, int segments, bool capped = true);
  /// Pipe along Y from -height/2 to +height/2 with flat ring ends; needs 0 < innerRadius < outerRadius.
  static Mesh Tube(float outerRadius, float innerRadius, float height, int segments);
  /// Ring about Y lying in the XZ plane: tube centre line at `majorRadius`, tube radius `minorRadius`.
  static Mesh Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments);
  /// UV sphere: `segments` (>= 3) around Y, `rings` (>= 2) from the bottom pole to the top.
  static Mesh Sphere(float radius, int segments, int rings);
  /// Capsule along Y, `height` metres overall including both caps (raised to 2 * radius, a
  /// sphere); `rings` (>= 1) per hemisphere.
  static Mesh Capsule(float radius, float height, int segments, int rings);
  /// Flat rectangle in y = 0 facing +Y, `width` along X and `depth` along Z, centred, split into
  /// `subdivisions` (>= 1) cells along the longer side, and as many along the shorter as keep the
  /// cells near square; u runs along +X, v along -Z.
  static Mesh Plane(float width, float depth, int subdivisions = 1);
  /// Prism of a closed 2D `outline` (metres, in the XY plane, counter-clockwise; a clockwise one is
  /// reversed; may be concave) from z = -depth/2 to +depth/2, front cap facing +Z. Side edges whose
  /// faces meet within `smoothAngleDegrees` are shaded smooth.
  static Mesh Extrude(std::span<const glm::vec2> outline, float depth, float smoothAngleDegrees = kDefaultSmoothAngle);
  /// Surface of revolution about Y of a `profile` of (radius, height) points in metres, walked
  /// with the outside on the right: bottom to top along an outer wall, inwards across a top.
  /// A profile that starts and ends on the axis is a closed solid; one whose ends meet is a ring.
  static Mesh Lathe(std::span<const glm::vec2> profile, int segments, float smoothAngleDegrees = kDefaultSmoothAngle);

  /// Ear-clips a simple polygon (counter-clockwise, may be concave; a clockwise one is handled
  /// as its reverse) into counter-clockwise triangles, three indices into `polygon` each.
  /// Collinear points give zero-area triangles so no edge gains a T-junction.
  static std::vector<uint32_t> Triangulate(std::span<const glm::vec2> polygon);

  /// Appends `source` moved by `transform` to `target`: normals use the inverse transpose, a
  /// mirroring transform flips the winding, blend shapes are merged by name. Triangles go to
  /// `materialSlot`, or keep their own slots when it is -1. Used to batch parts into one mesh.
  static void Append(Mesh& target, const Mesh& source, const glm::mat4& transform, int materialSlot = -1);
};

} // namespace tq
