#pragma once
// One procedural part of a mesh as a scene or model file describes it:
//   {"shape": "cylinder", "radius": 0.3, "height": 0.2, "segments": 24,
//    "position": [0, 0.3, 1.2], "rotation": [0, 0, 90], "slot": 1, "color": "#202020"}
// Parts are built with MeshBuilder and appended into one mesh (see MeshFilter and Model).

#include "engine/core/Color.h"
#include "engine/core/Result.h"
#include "engine/render/Mesh.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tq {

enum class ShapeKind { Box, BevelledBox, Cylinder, Tube, Torus, Sphere, Capsule, Plane, Extrude, Lathe };

struct ShapeRecipe {
  using IsFieldRecord = void;

  ShapeKind shape = ShapeKind::Box;
  glm::vec3 size{1.0f};          ///< box and bevelledBox: metres; plane: x = width, z = depth
  float radius = 0.5f;           ///< cylinder, tube (outer), sphere, capsule; torus: ring radius
  float innerRadius = 0.25f;     ///< tube
  float minorRadius = 0.1f;      ///< torus tube radius
  float height = 1.0f;           ///< cylinder, tube, capsule
  float bevel = 0.05f;           ///< bevelledBox corner radius
  int bevelSegments = 4;         ///< bevelledBox steps per quarter turn of a corner
  float depth = 0.1f;            ///< extrude thickness along Z
  int segments = 24;             ///< around Y; torus: around the ring
  int rings = 12;                ///< sphere, capsule (per hemisphere); torus: around the tube
  int subdivisions = 1;          ///< plane cells along its longer side (the other: near-square cells)
  bool capped = true;            ///< cylinder end caps
  float smoothAngle = 30.0f;     ///< extrude and lathe: degrees smoothed over
  std::vector<glm::vec2> points; ///< extrude outline (x, y) or lathe profile (radius, height), metres
  glm::vec3 position{0.0f};      ///< placement inside the mesh, metres
  glm::vec3 rotation{0.0f};      ///< Euler degrees (Z, X, Y order, as Transform)
  glm::vec3 scale{1.0f};
  int slot = 0;                 ///< material slot of this part's triangles
  Color color = Color::White(); ///< vertex colour of this part (white = the material's colour alone)

  /// Checks sizes, counts and points; the message names the first bad field.
  Result<void> Validate() const;
  /// The part on its own, before placement.
  Mesh Build() const;
  /// Placement of the part inside the mesh.
  glm::mat4 Matrix() const;
  /// The same part with about half the facets (segments, rings, bevel steps, plane cells), for
  /// where its outline is all that shows: a shadow of centimetre texels. Round parts keep at
  /// least 8 sides.
  ShapeRecipe Coarser() const;
  /// A text that is equal for equal parts (used to share built meshes).
  std::string Key() const;

  /// Builds every part into one mesh named `name`. Equal part lists share one mesh; callers must
  /// copy it before changing it.
  static std::shared_ptr<Mesh> BuildShared(std::span<const ShapeRecipe> parts, const std::string& name);
  /// Builds every part into a fresh mesh.
  static Mesh BuildAll(std::span<const ShapeRecipe> parts, const std::string& name);
};

} // namespace tq
