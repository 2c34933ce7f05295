/*
 * Checks the meshes that MeshBuilder generates by measuring them rather than comparing stored
 * vertex data. Tables of named cases hold a build function or an outline plus the expected
 * outcome, and GoogleTest runs parameterized tests over each table. A test builds its mesh afresh,
 * then passes it to the helpers from MeshChecks.h or compares it with a closed formula for volume,
 * normals or vertex counts. Later groups cover polygon triangulation, appending one mesh to
 * another under a transform, and arguments that must yield an empty mesh with a logged error.
 */
#include "engine/render/MeshBuilder.h"

#include "engine/core/Log.h"
#include "tests/engine/render/MeshChecks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace tq {
namespace {

using test::IndicesInRange;
using test::NormalsAreUnit;
using test::SignedVolume;
using test::UvsInRangeAndNotMirrored;
using test::Watertight;
using test::WindingMatchesNormals;

constexpr double kPi = glm::pi<double>();

// Volume of a prism on a regular n-gon inscribed in a circle of `radius`: what a faceted
// cylinder really encloses.
double PolygonPrism(double radius, double height, int n) {
  // The n-gon splits into n triangles with two sides of length radius and an angle of 2 pi / n
  // between them. With radius 0.5, height 2 and n = 24 this gives about 1.553, against 1.571 for a
  // true cylinder, a gap far wider than the default tolerance.
  return 0.5 * n * radius * radius * std::sin(2 * kPi / n) * height;
}

// Counter-clockwise, with area 2 * 1 + 1 * 2 = 4 and one reflex corner at (1, 1). Several tests
// rely on that area and on the bounds running from (0, 0) to (2, 3).
const std::vector<glm::vec2> kLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};

// One row of the table that all BuilderTable tests share. The trailing fields have defaults, so a
// row lists them only as far as it needs to.
struct BuilderCase {
  std::string name;
  // Called inside each test, so no mesh is shared between tests.
  std::function<Mesh()> build;
  glm::vec3 size;         // expected bounds size, metres
  glm::vec3 centre{0.0f}; // expected bounds centre
  bool closed = true;
  // Zero means that no exact volume is compared; a closed shape must still enclose a positive one.
  double volume = 0.0;           // expected enclosed volume when closed, cubic metres
  // Multiplied by the expected volume. Curved shapes use 0.01 or 0.02, because their flat facets
  // enclose a little less than the smooth formula gives.
  double volumeTolerance = 1e-4; // relative
};

std::vector<BuilderCase> BuilderCases() {
  const double r = 0.1;
  // The box left after taking the bevel radius off both ends of every side: (0.8, 0.4, 0.2).
  const glm::dvec3 inner = glm::dvec3(1.0, 0.6, 0.4) - 2.0 * r;
  // Volume of that inner box grown by r: the core 0.064, six face slabs 0.112, twelve
  // quarter-cylinder edges that add up to one full cylinder per axis 0.044, and eight corner
  // octants that make one sphere 0.004. The sum is about 0.224, against 0.24 for the sharp box.
  const double roundedBox = inner.x * inner.y * inner.z +
                            2 * r * (inner.x * inner.y + inner.y * inner.z + inner.z * inner.x) +
                            kPi * r * r * (inner.x + inner.y + inner.z) + 4.0 / 3.0 * kPi * r * r * r;
  return {
      {"Box",
       [] {
         return MeshBuilder::Box({1, 2, 3});
       },
       {1, 2, 3},
       {},
       true,
       6.0},
      {"BevelledBox",
       [] {
         return MeshBuilder::BevelledBox({1, 0.6f, 0.4f}, 0.1f, 8);
       },
       {1, 0.6f, 0.4f},
       {},
       true,
       roundedBox,
       0.01},
      {"BevelledBoxRadiusAtHalfSide",
       [] {
         // The radius 0.5 exceeds half of the shortest side, 0.1, yet the bounds must still match
         // the requested size. The zero volume in this row leaves only the sign of the volume to
         // be checked.
         return MeshBuilder::BevelledBox({1, 0.2f, 1}, 0.5f, 6);
       },
       {1, 0.2f, 1},
       {},
       true,
       0.0},
      {"Cylinder", [] { return MeshBuilder::Cylinder(0.5f, 2, 24); }, {1, 2, 1}, {}, true, PolygonPrism(0.5, 2, 24)},
      {"OpenCylinder", [] { return MeshBuilder::Cylinder(0.5f, 2, 24, false); }, {1, 2, 1}, {}, false},
      {"Tube",
       [] { return MeshBuilder::Tube(1, 0.6f, 0.5f, 32); },
       {2, 0.5f, 2},
       {},
       true,
       PolygonPrism(1, 0.5, 32) - PolygonPrism(0.6, 0.5, 32)},
      {"Torus",
       [] { return MeshBuilder::Torus(1, 0.25f, 64, 32); },
       {2.5f, 0.5f, 2.5f},
       {},
       true,
       2 * kPi * kPi * 1 * 0.25 * 0.25,
       0.01},
      {"Sphere", [] { return MeshBuilder::Sphere(0.5f, 48, 24); }, {1, 1, 1}, {}, true, 4.0 / 3.0 * kPi * 0.125, 0.01},
      {"Capsule",
       [] { return MeshBuilder::Capsule(0.3f, 1.6f, 32, 8); },
       {0.6f, 1.6f, 0.6f},
       {},
       true,
       kPi * 0.09 * 1.0 + 4.0 / 3.0 * kPi * 0.027,
       0.01},
      {"CapsuleShorterThanItsCaps",
       [] { return MeshBuilder::Capsule(0.3f, 0.2f, 32, 8); },
       {0.6f, 0.6f, 0.6f},
       {},
       true,
       4.0 / 3.0 * kPi * 0.027,
       0.02},
      {"Plane", [] { return MeshBuilder::Plane(2, 3, 4); }, {2, 0, 3}, {}, false},
      {"ExtrudeConcave",
       [] { return MeshBuilder::Extrude(kLShape, 0.5f); },
       {2, 3, 0.5f},
       {1, 1.5f, 0},
       true,
       4.0 * 0.5},
      {"LatheClosedSolid",
       [] {
         // The profile starts and ends at radius 0, so the revolved surface closes on the axis
         // without needing a repeated point.
         const glm::vec2 profile[] = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
         return MeshBuilder::Lathe(profile, 24);
       },
       {1, 1, 1},
       {0, 0.5f, 0},
       true,
       PolygonPrism(0.5, 1, 24)},
      {"LatheRing",
       [] {
         // The profile never touches the axis, so it closes by repeating its first point.
         // Revolving it gives a ring with radii 1 and 1.5 and height 0.5, hence the difference of
         // two prisms as expected volume.
         const glm::vec2 profile[] = {{1, -0.25f}, {1.5f, -0.25f}, {1.5f, 0.25f}, {1, 0.25f}, {1, -0.25f}};
         return MeshBuilder::Lathe(profile, 32);
       },
       {3, 0.5f, 3},
       {},
       true,
       PolygonPrism(1.5, 0.5, 32) - PolygonPrism(1, 0.5, 32)},
  };
}

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }

class BuilderTable : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(BuilderTable, ProducesAValidMeshOfTheRequestedSize) {
  const Mesh mesh = GetParam().build();
  // Stops here on an empty mesh, since the bounds checks below would mean nothing without
  // vertices.
  ASSERT_FALSE(mesh.Empty());
  EXPECT_TRUE(mesh.Validate().Ok()) << mesh.Validate().ErrorMessage();
  EXPECT_TRUE(IndicesInRange(mesh));
  const Bounds b = mesh.ComputeBounds();
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(b.Size()[axis], GetParam().size[axis], 1e-4f) << "axis " << axis;
    EXPECT_NEAR(b.Center()[axis], GetParam().centre[axis], 1e-4f) << "axis " << axis;
  }
}

TEST_P(BuilderTable, NormalsAreUnitAndAgreeWithTheWinding) {
  const Mesh mesh = GetParam().build();
  EXPECT_TRUE(NormalsAreUnit(mesh));
  EXPECT_TRUE(WindingMatchesNormals(mesh));
}

TEST_P(BuilderTable, UvsStayInRangeAndAreNeverMirrored) { EXPECT_TRUE(UvsInRangeAndNotMirrored(GetParam().build())); }

TEST_P(BuilderTable, ClosedShapesAreWatertightAndWindOutwards) {
  const Mesh mesh = GetParam().build();
  // Open shapes must fail the same check that closed ones pass, which also shows that Watertight
  // can tell the two apart. Volume is skipped because a surface with a rim encloses none.
  if (!GetParam().closed) {
    EXPECT_FALSE(Watertight(mesh)) << "an open surface has a rim";
    return;
  }
  EXPECT_TRUE(Watertight(mesh));
  const double volume = SignedVolume(mesh);
  // The sign carries the orientation: the same closed surface with every triangle reversed would
  // give the negated volume.
  EXPECT_GT(volume, 0.0) << "triangles wind inwards";
  if (GetParam().volume > 0.0) {
    // For the 1 x 2 x 3 box this allows 6.0 * 1e-4 = 0.0006 either way.
    EXPECT_NEAR(volume, GetParam().volume, GetParam().volume * GetParam().volumeTolerance);
  }
}

TEST_P(BuilderTable, IsOneSubMeshOnSlotZero) {
  const Mesh mesh = GetParam().build();
  ASSERT_EQ(mesh.SubMeshCount(), 1u);
  // The fields are index start, index count and material slot, so a box with its 36 indices
  // reports {0, 36, 0}.
  EXPECT_EQ(mesh.GetSubMesh(0), (SubMesh{0, static_cast<uint32_t>(mesh.IndexCount()), 0}));
}

// The lambda turns the case name into the test name suffix. GoogleTest accepts only letters,
// digits and underscores there and needs each name to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(MeshBuilder, BuilderTable, ::testing::ValuesIn(BuilderCases()),
                         [](const auto& info) { return info.param.name; });

// --- Shape-specific geometry -----------------------------------------------------------------------

// For each vertex: the point of the shape's core it bulges out from (centre, axis or ring).
void ExpectNormalsPointAwayFrom(const Mesh& mesh, const std::function<glm::vec3(glm::vec3)>& core) {
  for (size_t v = 0; v < mesh.VertexCount(); ++v) {
    const glm::vec3 p = mesh.Positions()[v];
    // A positive dot product only asks for less than 90 degrees between normal and outward
    // direction, which suits flat faces and hard edges too. A failing ASSERT leaves this helper
    // but not the calling test, so the remaining shapes are still checked.
    ASSERT_GT(glm::dot(mesh.Normals()[v], p - core(p)), 0.0f) << mesh.Name() << " vertex " << v;
  }
}

TEST(MeshBuilder, NormalsOfSolidsPointOutwards) {
  auto centre = [](glm::vec3) { return glm::vec3(0.0f); };
  ExpectNormalsPointAwayFrom(MeshBuilder::Sphere(1, 16, 8), centre);
  ExpectNormalsPointAwayFrom(MeshBuilder::Box({1, 2, 3}), centre);
  ExpectNormalsPointAwayFrom(MeshBuilder::BevelledBox({1, 2, 3}, 0.2f, 4), centre);
  ExpectNormalsPointAwayFrom(MeshBuilder::Cylinder(1, 2, 12), centre);
  // The total height 3 includes two caps of radius 0.5, so the straight core runs from y = -1 to
  // 1. Clamping y finds the nearest point on it: a vertex at y = 1.3 is measured from (0, 1, 0).
  ExpectNormalsPointAwayFrom(MeshBuilder::Capsule(0.5f, 3, 12, 4),
                             [](glm::vec3 p) { return glm::vec3(0.0f, glm::clamp(p.y, -1.0f, 1.0f), 0.0f); });
  // Dropping y and rescaling to length 2 gives the nearest point on the ring. The tube stays
  // between 1.5 and 2.5 from the axis, so the vector being normalized is not zero.
  ExpectNormalsPointAwayFrom(MeshBuilder::Torus(2, 0.5f, 24, 12),
                             [](glm::vec3 p) { return 2.0f * glm::normalize(glm::vec3(p.x, 0.0f, p.z)); });
}

TEST(MeshBuilder, SphereVerticesLieOnTheSphereWithRadialNormals) {
  const Mesh mesh = MeshBuilder::Sphere(0.75f, 20, 10);
  for (size_t v = 0; v < mesh.VertexCount(); ++v) {
    const glm::vec3 p = mesh.Positions()[v];
    ASSERT_NEAR(glm::length(p), 0.75f, 1e-5f);
    // Dividing by the radius makes p a unit vector, so the dot product reaches 1 only if the
    // normal points along it.
    ASSERT_NEAR(glm::dot(mesh.Normals()[v], p / 0.75f), 1.0f, 1e-5f);
  }
}

TEST(MeshBuilder, TorusVerticesLieOnTheTubeAroundTheRing) {
  const Mesh mesh = MeshBuilder::Torus(1.5f, 0.3f, 24, 12);
  for (const glm::vec3& p : mesh.Positions()) {
    // Nearest point on the centre ring of radius 1.5; every vertex must lie one tube radius, 0.3,
    // away from it.
    const glm::vec3 ring = 1.5f * glm::normalize(glm::vec3(p.x, 0.0f, p.z));
    ASSERT_NEAR(glm::distance(p, ring), 0.3f, 1e-5f);
  }
}

TEST(MeshBuilder, BevelledBoxIsFlatInTheMiddleAndRoundAtTheEdges) {
  const glm::vec3 half(0.5f, 0.3f, 0.2f);
  const float radius = 0.1f;
  const Mesh mesh = MeshBuilder::BevelledBox(2.0f * half, radius, 6);
  const glm::vec3 inner = half - radius;
  for (size_t v = 0; v < mesh.VertexCount(); ++v) {
    const glm::vec3 p = mesh.Positions()[v];
    // Clamping gives the nearest point of the inner box (0.4, 0.2, 0.1), and the offset from it is
    // the bevel direction. A face vertex at (0.5, 0.1, 0) gives (0.1, 0, 0), so its normal must be
    // +X; at edges and corners two or three components are non-zero and the normal turns with
    // them.
    const glm::vec3 offset = p - glm::clamp(p, -inner, inner);
    ASSERT_NEAR(glm::length(offset), radius, 1e-5f) << "vertex " << v << " is off the rounded surface";
    ASSERT_NEAR(glm::dot(mesh.Normals()[v], offset / radius), 1.0f, 1e-4f) << "vertex " << v;
  }
}

TEST(MeshBuilder, BevelOfZeroIsAPlainBox) {
  const Mesh bevelled = MeshBuilder::BevelledBox({1, 2, 3}, 0.0f, 4);
  const Mesh box = MeshBuilder::Box({1, 2, 3});
  // Exact comparison, so a zero bevel must produce the same vertices in the same order as Box, not
  // just the same shape.
  EXPECT_EQ(bevelled.Positions(), box.Positions());
  EXPECT_EQ(bevelled.Indices(), box.Indices());
}

TEST(MeshBuilder, BoxAndCylinderKeepHardEdges) {
  const Mesh box = MeshBuilder::Box({1, 1, 1});
  // For a unit vector this sum is 1 only along an axis. A normal averaged over an edge, such as
  // (0.707, 0.707, 0), would give 1.414.
  for (const glm::vec3& n : box.Normals())
    EXPECT_FLOAT_EQ(std::abs(n.x) + std::abs(n.y) + std::abs(n.z), 1.0f) << "box normal is not along an axis";
  // Height 2 puts the caps at y = +1 and -1, so a cap vertex's y equals the y its normal should
  // have.
  const Mesh cylinder = MeshBuilder::Cylinder(1, 2, 8);
  for (size_t v = 0; v < cylinder.VertexCount(); ++v) {
    const glm::vec3 n = cylinder.Normals()[v];
    // Splits vertices into cap and side. A normal smoothed over the rim would lean between the two
    // directions and fail whichever branch it lands in.
    const bool cap = std::abs(n.y) > 0.5f;
    if (cap) {
      EXPECT_FLOAT_EQ(n.y, cylinder.Positions()[v].y) << "cap normal must be +-Y on the cap";
    } else {
      EXPECT_NEAR(n.y, 0.0f, 1e-6f) << "side normal must be horizontal";
    }
  }
}

TEST(MeshBuilder, PlaneIsAGridFacingUp) {
  // Four cells along the longer side (3 m), three across (2 m): near square.
  const Mesh plane = MeshBuilder::Plane(2, 3, 4);
  // Three by four cells need 4 * 5 = 20 grid vertices and 12 * 2 = 24 triangles.
  EXPECT_EQ(plane.VertexCount(), 20u);
  EXPECT_EQ(plane.TriangleCount(), 24u);
  for (size_t v = 0; v < plane.VertexCount(); ++v) {
    EXPECT_EQ(plane.Normals()[v], glm::vec3(0, 1, 0));
    EXPECT_EQ(plane.Positions()[v].y, 0.0f);
    // u along +X, v along -Z.
    EXPECT_NEAR(plane.Uvs()[v].x, plane.Positions()[v].x / 2 + 0.5f, 1e-6f);
    // The far edge at z = -1.5 maps to v = 1 and the near edge at z = 1.5 to v = 0.
    EXPECT_NEAR(plane.Uvs()[v].y, 0.5f - plane.Positions()[v].z / 3, 1e-6f);
  }
}

TEST(MeshBuilder, PlaneCellsStayNearSquareOnANarrowPanel) {
  struct Case {
    float width, depth;
    int subdivisions;
    size_t across, along; // cells along X and along Z
  };
  // The subdivision count applies to the longer side, and the shorter side gets a proportional
  // share, never below one. For 0.35 x 1 with 24 that is 8.4, so 8 cells; for 1 x 0.01 with 6 it
  // is 0.06, raised to 1.
  for (const Case c : {Case{1.0f, 1.0f, 8, 8, 8}, Case{0.35f, 1.0f, 24, 8, 24}, Case{1.0f, 0.01f, 6, 6, 1},
                       Case{4.0f, 2.0f, 1, 1, 1}}) {
    const Mesh plane = MeshBuilder::Plane(c.width, c.depth, c.subdivisions);
    EXPECT_EQ(plane.VertexCount(), (c.across + 1) * (c.along + 1)) << c.width << " x " << c.depth;
    EXPECT_EQ(plane.TriangleCount(), 2 * c.across * c.along) << c.width << " x " << c.depth;
  }
}

struct SmoothingCase {
  std::string name;
  std::vector<glm::vec2> outline;
  bool smooth;
};

std::vector<glm::vec2> Circle(int n, float radius) {
  std::vector<glm::vec2> points;
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * glm::pi<float>() * i / n;
    points.emplace_back(radius * std::cos(a), radius * std::sin(a));
  }
  return points;
}

void PrintTo(const SmoothingCase& c, std::ostream* os) { *os << c.name; }

class ExtrudeSmoothing : public ::testing::TestWithParam<SmoothingCase> {};

// Side vertices that share a position share a normal exactly when the corner is gentle.
TEST_P(ExtrudeSmoothing, SplitsNormalsOnlyAtSharpCorners) {
  const Mesh mesh = MeshBuilder::Extrude(GetParam().outline, 1.0f);
  for (size_t a = 0; a < mesh.VertexCount(); ++a) {
    for (size_t b = a + 1; b < mesh.VertexCount(); ++b) {
      const glm::vec3 na = mesh.Normals()[a], nb = mesh.Normals()[b];
      // The extrusion runs along Z, so a normal with a z component belongs to a cap and is left
      // out. Of the side vertices only pairs at exactly the same position are compared.
      if (na.z != 0.0f || nb.z != 0.0f || mesh.Positions()[a] != mesh.Positions()[b]) continue;
      if (GetParam().smooth) {
        EXPECT_NEAR(glm::distance(na, nb), 0.0f, 1e-6f) << a << " " << b;
      } else {
        // The square's side normals meet at right angles, a distance of about 1.41, so 0.1 clearly
        // separates split from shared normals.
        EXPECT_GT(glm::distance(na, nb), 0.1f) << a << " " << b;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MeshBuilder, ExtrudeSmoothing,
                         ::testing::Values(SmoothingCase{"Circle", Circle(32, 1.0f), true},
                                           SmoothingCase{"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
                                           SmoothingCase{"Triangle", {{0, 0}, {1, 0}, {0, 1}}, false}),
                         [](const auto& info) { return info.param.name; });

TEST(MeshBuilder, ExtrudeAcceptsAClockwiseOutlineAndAClosingRepeat) {
  // Reversing the counter-clockwise L makes it clockwise, and the pushed point repeats its start.
  // Neither may change the result: area 4 times depth 0.5 is still 2.
  std::vector<glm::vec2> clockwise(kLShape.rbegin(), kLShape.rend());
  clockwise.push_back(clockwise.front());
  const Mesh mesh = MeshBuilder::Extrude(clockwise, 0.5f);
  EXPECT_TRUE(Watertight(mesh));
  EXPECT_TRUE(WindingMatchesNormals(mesh));
  EXPECT_NEAR(SignedVolume(mesh), 2.0, 1e-5);
}

TEST(MeshBuilder, ExtrudeWithCollinearPointsStaysWatertight) {
  // A 2 x 2 square with an extra point in the middle of each side. Caps and side walls must agree
  // on those points: if one used them and the other did not, their edges would no longer pair up.
  const glm::vec2 outline[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
  const Mesh mesh = MeshBuilder::Extrude(outline, 1.0f);
  EXPECT_TRUE(Watertight(mesh));
  EXPECT_TRUE(WindingMatchesNormals(mesh));
  EXPECT_NEAR(SignedVolume(mesh), 4.0, 1e-5);
}

TEST(MeshBuilder, LatheSplitsHardCornersAndPointsPolesAlongTheAxis) {
  const glm::vec2 profile[] = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
  const Mesh mesh = MeshBuilder::Lathe(profile, 16);
  for (size_t v = 0; v < mesh.VertexCount(); ++v) {
    const glm::vec3 n = mesh.Normals()[v];
    // Each bend in this profile is a right angle, so normals are either radial or axial, including
    // those at the two poles. Averaging across a corner would give |n.y| near 0.707 and fail both
    // tests.
    const bool horizontal = std::abs(n.y) < 1e-6f, vertical = std::abs(std::abs(n.y) - 1.0f) < 1e-6f;
    EXPECT_TRUE(horizontal || vertical) << "vertex " << v << " normal is smoothed over a right angle";
  }
}

TEST(MeshBuilder, LatheSmoothsGentleBends) {
  // A quarter-circle dome: neighbouring faces turn by 10 degrees, under the 30 degree default.
  std::vector<glm::vec2> profile;
  for (int i = 0; i <= 9; ++i) {
    const float a = glm::radians(10.0f * i);
    // Rounding can make the cosine of 90 degrees slightly negative, and Lathe rejects a negative
    // radius, so the last point is clamped onto the axis.
    profile.emplace_back(std::max(0.0f, std::cos(a)), std::sin(a));
  }
  const Mesh mesh = MeshBuilder::Lathe(profile, 12);
  // Twelve segments need 13 columns, as the seam column is stored twice: 10 * 13 = 130 vertices. A
  // bend treated as hard would split its ring and raise the count.
  EXPECT_EQ(mesh.VertexCount(), profile.size() * 13) << "one ring per profile point";
  for (size_t v = 0; v < mesh.VertexCount(); ++v) {
    const glm::vec3 p = mesh.Positions()[v];
    // Leaves out the base ring and the pole. The base touches only one band of faces, whose normal
    // leans 5 degrees upwards; cos 5 = 0.996 would miss the tolerance of 1e-3.
    if (p.y > 1e-4f && p.y < 0.999f) {
      EXPECT_NEAR(glm::dot(mesh.Normals()[v], glm::normalize(p)), 1.0f, 1e-3f);
    }
  }
  EXPECT_TRUE(WindingMatchesNormals(mesh));
}

// --- Triangulation -------------------------------------------------------------------------------

struct PolygonCase {
  std::string name;
  std::vector<glm::vec2> polygon;
};

void PrintTo(const PolygonCase& c, std::ostream* os) { *os << c.name; }

class Triangulation : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(Triangulation, CoversThePolygonExactlyWithCounterClockwiseTriangles) {
  const std::vector<glm::vec2>& polygon = GetParam().polygon;
  const std::vector<uint32_t> tris = MeshBuilder::Triangulate(polygon);
  // A simple polygon with n corners always splits into n - 2 triangles, so the six-point L gives
  // 12 indices. Points on a straight edge count as well, which can force triangles of zero area.
  ASSERT_EQ(tris.size(), (polygon.size() - 2) * 3);
  double total = 0.0;
  for (size_t t = 0; t < tris.size(); t += 3) {
    // The range checks must come before the lookups below, which would otherwise read past the
    // polygon.
    ASSERT_LT(tris[t], polygon.size());
    ASSERT_LT(tris[t + 1], polygon.size());
    ASSERT_LT(tris[t + 2], polygon.size());
    const glm::vec2 a = polygon[tris[t]], b = polygon[tris[t + 1]], c = polygon[tris[t + 2]];
    const glm::vec2 triangle[] = {a, b, c};
    const double twice = test::TwiceArea(triangle);
    // Slightly below zero is allowed, because a flat triangle from collinear points may round to
    // either side of it.
    EXPECT_GE(twice, -1e-9) << "triangle " << t / 3 << " is clockwise";
    total += twice;
    // The centroid of a flat triangle can lie right on the outline, where an inside test has no
    // clear answer.
    if (twice > 1e-9) {
      EXPECT_TRUE(test::InsidePolygon(polygon, (glm::dvec2(a) + glm::dvec2(b) + glm::dvec2(c)) / 3.0))
          << "triangle " << t / 3 << " lies outside the outline";
    }
  }
  // No triangle counts negatively and each centroid lies inside, so a matching total rules out
  // gaps and overlaps. The absolute value admits the clockwise case; for the L both sides are 8.
  EXPECT_NEAR(total, std::abs(test::TwiceArea(polygon)), 1e-6);
}

// Alternates outer and inner radius at steps of pi / points. Star(7, 1, 0.35) has 14 corners, and
// all seven inner ones are reflex.
std::vector<glm::vec2> Star(int points, float outer, float inner) {
  std::vector<glm::vec2> star;
  for (int i = 0; i < 2 * points; ++i) {
    const float a = glm::pi<float>() * i / points;
    const float r = i % 2 == 0 ? outer : inner;
    star.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return star;
}

// Comb, Star and Spiral have many reflex corners, where a triangle cut off carelessly would cover
// the outside. TinyCarProfile is only 0.041 wide, so a fixed epsilon chosen for unit-sized shapes
// would swallow its details.
INSTANTIATE_TEST_SUITE_P(
    MeshBuilder, Triangulation,
    ::testing::Values(
        PolygonCase{"Triangle", {{0, 0}, {1, 0}, {0, 1}}}, PolygonCase{"LShape", kLShape},
        PolygonCase{"Clockwise", std::vector<glm::vec2>(kLShape.rbegin(), kLShape.rend())},
        PolygonCase{"Comb",
                    {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        PolygonCase{"Star", Star(7, 1.0f, 0.35f)},
        PolygonCase{"Collinear", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}}},
        PolygonCase{"Spiral",
                    {{0, 0},
                     {6, 0},
                     {6, 6},
                     {1, 6},
                     {1, 2},
                     {4, 2},
                     {4, 4},
                     {3, 4},
                     {3, 3},
                     {2, 3},
                     {2, 5},
                     {5, 5},
                     {5, 1},
                     {0, 1}}},
        PolygonCase{"TinyCarProfile",
                    {{-0.02f, 0},
                     {0.021f, 0},
                     {0.021f, 0.006f},
                     {0.012f, 0.007f},
                     {0.006f, 0.012f},
                     {-0.008f, 0.012f},
                     {-0.014f, 0.007f},
                     {-0.02f, 0.006f}}}),
    [](const auto& info) { return info.param.name; });

// --- Composition ---------------------------------------------------------------------------------

TEST(MeshBuilderAppend, TranslatesPositionsAndOffsetsIndices) {
  Mesh mesh;
  MeshBuilder::Append(mesh, MeshBuilder::Box({1, 1, 1}), glm::mat4(1.0f));
  MeshBuilder::Append(mesh, MeshBuilder::Box({1, 1, 1}), glm::translate(glm::mat4(1.0f), {3, 0, 0}));
  EXPECT_EQ(mesh.VertexCount(), 48u);
  EXPECT_TRUE(IndicesInRange(mesh));
  // A box has 24 vertices and 36 indices, so index 36 is the first one of the second box.
  EXPECT_EQ(mesh.Indices()[36], mesh.Indices()[0] + 24) << "second box indexes its own vertices";
  const Bounds b = mesh.ComputeBounds();
  EXPECT_EQ(b.min, glm::vec3(-0.5f));
  // The second box spans x from 2.5 to 3.5. These values are exact in binary floating point, so
  // equality holds without a tolerance.
  EXPECT_EQ(b.max, glm::vec3(3.5f, 0.5f, 0.5f));
  EXPECT_NEAR(SignedVolume(mesh), 2.0, 1e-5);
}

TEST(MeshBuilderAppend, RotatesNormalsWithTheShape) {
  Mesh mesh;
  MeshBuilder::Append(mesh, MeshBuilder::Box({1, 1, 1}),
                      glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), {0, 0, 1}));
  // A quarter turn maps the cube onto itself, so the positions alone would not reveal the mistake.
  // The face moved from +X to +Y would keep a +X normal if normals were left unrotated.
  EXPECT_TRUE(WindingMatchesNormals(mesh));
  ExpectNormalsPointAwayFrom(mesh, [](glm::vec3) { return glm::vec3(0.0f); });
}

TEST(MeshBuilderAppend, NonUniformScaleUsesTheInverseTransposeForNormals) {
  Mesh ellipsoid;
  MeshBuilder::Append(ellipsoid, MeshBuilder::Sphere(1, 24, 12), glm::scale(glm::mat4(1.0f), {2, 1, 1}));
  // The surface x^2/4 + y^2 + z^2 = 1 has its normal along (x/4, y, z).
  for (size_t v = 0; v < ellipsoid.VertexCount(); ++v) {
    const glm::vec3 p = ellipsoid.Positions()[v];
    const glm::vec3 expected = glm::normalize(glm::vec3(p.x / 4, p.y, p.z));
    // Scaling a normal like a position would fail here. The sphere normal (0.707, 0.707, 0) must
    // become (0.447, 0.894, 0), but the plain matrix gives (0.894, 0.447, 0), a dot product of
    // only 0.8.
    ASSERT_NEAR(glm::dot(ellipsoid.Normals()[v], expected), 1.0f, 1e-5f) << "vertex " << v;
  }
}

TEST(MeshBuilderAppend, MirroringFlipsTheWindingToKeepFacesOutwards) {
  Mesh mirrored;
  // A scale with negative determinant reverses the order in which triangles are seen. Without
  // swapping it back, the volume would come out as -4 instead of 4.
  MeshBuilder::Append(mirrored, MeshBuilder::Extrude(kLShape, 1.0f), glm::scale(glm::mat4(1.0f), {-1, 1, 1}));
  EXPECT_GT(SignedVolume(mirrored), 0.0);
  EXPECT_TRUE(WindingMatchesNormals(mirrored));
  EXPECT_TRUE(Watertight(mirrored));
}

TEST(MeshBuilderAppend, GroupsTrianglesBySlotAndMergesNeighbours) {
  const Mesh box = MeshBuilder::Box({1, 1, 1}); // 36 indices
  Mesh car;
  // The last argument puts the whole source into that material slot, whatever slots it had.
  MeshBuilder::Append(car, box, glm::mat4(1.0f), 1);
  MeshBuilder::Append(car, box, glm::mat4(1.0f), 1);
  MeshBuilder::Append(car, box, glm::mat4(1.0f), 2);
  MeshBuilder::Append(car, box, glm::mat4(1.0f), 1);
  ASSERT_EQ(car.SubMeshCount(), 3u);
  EXPECT_EQ(car.GetSubMesh(0), (SubMesh{0, 72, 1}));
  EXPECT_EQ(car.GetSubMesh(1), (SubMesh{72, 36, 2}));
  // The final box uses slot 1 again but does not touch the first run, so it starts a new sub-mesh.
  // Merging them would require reordering the indices.
  EXPECT_EQ(car.GetSubMesh(2), (SubMesh{108, 36, 1}));
  EXPECT_TRUE(car.Validate().Ok());
}

TEST(MeshBuilderAppend, KeepsTheSourceSlotsWhenAskedTo) {
  Mesh wheel = MeshBuilder::Cylinder(0.3f, 0.2f, 12);
  // Rounds down to a multiple of three so that the split falls between triangles: 135 indices
  // would give 67, then 66.
  const auto half = static_cast<uint32_t>(wheel.IndexCount() / 2 / 3 * 3);
  wheel.SetSubMeshes({{0, half, 0}, {half, static_cast<uint32_t>(wheel.IndexCount()) - half, 3}});
  Mesh car = MeshBuilder::Box({1, 1, 1});
  // With no slot argument the source keeps its own slots, here 0 and 3.
  MeshBuilder::Append(car, wheel, glm::mat4(1.0f));
  ASSERT_EQ(car.SubMeshCount(), 2u);
  EXPECT_EQ(car.GetSubMesh(0), (SubMesh{0, 36 + half, 0})) << "slot 0 continues the box's implicit sub-mesh";
  EXPECT_EQ(car.GetSubMesh(1).materialSlot, 3);
  EXPECT_EQ(car.GetSubMesh(1).indexStart + car.GetSubMesh(1).indexCount, car.IndexCount());
}

TEST(MeshBuilderAppend, MergesBlendShapesByNameAndMovesTheirDeltas) {
  Mesh head = MeshBuilder::Box({1, 1, 1});
  head.AddBlendShape({"Smile", std::vector<glm::vec3>(head.VertexCount(), glm::vec3(0, 0.1f, 0)), {}});
  Mesh eye = MeshBuilder::Sphere(0.1f, 8, 4);
  eye.AddBlendShape({"Blink", std::vector<glm::vec3>(eye.VertexCount(), glm::vec3(1, 0, 0)), {}});
  eye.AddBlendShape({"Smile", std::vector<glm::vec3>(eye.VertexCount(), glm::vec3(0, 0, 1)), {}});
  // Read before Append grows the head; afterwards it is the index of the first eye vertex.
  const size_t headVertices = head.VertexCount();

  MeshBuilder::Append(head, eye, glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), {0, 1, 0}));

  ASSERT_EQ(head.BlendShapeCount(), 2u);
  const BlendShape& smile = head.GetBlendShape(static_cast<size_t>(head.FindBlendShape("Smile")));
  const BlendShape& blink = head.GetBlendShape(static_cast<size_t>(head.FindBlendShape("Blink")));
  ASSERT_EQ(smile.positionDeltas.size(), head.VertexCount());
  ASSERT_EQ(blink.positionDeltas.size(), head.VertexCount());
  // The transform applies to the appended part only, so the head's own delta stays exactly as it
  // was.
  EXPECT_EQ(smile.positionDeltas[0], glm::vec3(0, 0.1f, 0));
  EXPECT_EQ(blink.positionDeltas[0], glm::vec3(0.0f)) << "the head does not blink";
  // A quarter turn about Y takes +Z to +X and +X to -Z.
  EXPECT_NEAR(glm::distance(smile.positionDeltas[headVertices], glm::vec3(1, 0, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(blink.positionDeltas[headVertices], glm::vec3(0, 0, -1)), 0.0f, 1e-6f);
  EXPECT_TRUE(head.Validate().Ok()) << head.Validate().ErrorMessage();
}

TEST(MeshBuilderAppend, FillsColoursForPartsWithoutThem) {
  Mesh painted;
  painted.AddVertex({0, 0, 0}, {0, 1, 0}, {0, 0}, Color(1, 0, 0));
  painted.AddVertex({1, 0, 0}, {0, 1, 0}, {1, 0}, Color(1, 0, 0));
  painted.AddVertex({0, 0, -1}, {0, 1, 0}, {0, 1}, Color(1, 0, 0));
  painted.AddTriangle(0, 1, 2);
  Mesh mesh = MeshBuilder::Box({1, 1, 1});
  MeshBuilder::Append(mesh, painted, glm::mat4(1.0f));
  // Once one part has colours, the array must cover every vertex. The box comes first and is
  // filled with white; the painted triangle at the end keeps its red.
  ASSERT_EQ(mesh.Colors().size(), mesh.VertexCount());
  EXPECT_EQ(mesh.Colors().front(), Color::White());
  EXPECT_EQ(mesh.Colors().back(), Color(1, 0, 0));
}

TEST(MeshBuilderAppend, AppendingAMeshToItselfDoublesIt) {
  Mesh mesh = MeshBuilder::Box({1, 1, 1});
  // Source and target are the same object, so the source data grows while it is being copied. The
  // result must hold exactly two copies, 48 vertices.
  MeshBuilder::Append(mesh, mesh, glm::translate(glm::mat4(1.0f), {2, 0, 0}));
  EXPECT_EQ(mesh.VertexCount(), 48u);
  EXPECT_NEAR(SignedVolume(mesh), 2.0, 1e-5);
}

TEST(MeshBuilderAppend, BumpsTheRevision) {
  Mesh mesh = MeshBuilder::Box({1, 1, 1});
  const uint64_t before = mesh.Revision();
  MeshBuilder::Append(mesh, MeshBuilder::Box({1, 1, 1}), glm::mat4(1.0f));
  // Only a changed value is required, not a particular step.
  EXPECT_NE(mesh.Revision(), before);
}

// --- Bad arguments ---------------------------------------------------------------------------------

struct BadCase {
  std::string name;
  std::function<Mesh()> build;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, LogAnErrorAndReturnAnEmptyMesh) {
  // Keeps the expected errors out of the test output. The checks wait until the console is back
  // on, so that a failing one cannot leave it silenced for later tests.
  Log::SetConsoleEnabled(false);
  LogCapture log;
  const Mesh mesh = GetParam().build();
  Log::SetConsoleEnabled(true);
  EXPECT_TRUE(mesh.Empty());
  EXPECT_EQ(mesh.IndexCount(), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "MeshBuilder::"));
}

// Comparisons with NaN are false, so a plain test for values <= 0 would let it through; that is
// why it has cases of its own.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    MeshBuilder, BadArguments,
    ::testing::Values(BadCase{"BoxZeroSide",
                              [] {
                                return MeshBuilder::Box({1, 0, 1});
                              }},
                      BadCase{"BoxNaN",
                              [] {
                                return MeshBuilder::Box({kNaN, 1, 1});
                              }},
                      BadCase{"BevelNegative",
                              [] {
                                return MeshBuilder::BevelledBox({1, 1, 1}, -0.1f, 4);
                              }},
                      BadCase{"CylinderNegativeRadius", [] { return MeshBuilder::Cylinder(-1, 1, 8); }},
                      BadCase{"CylinderInfiniteHeight",
                              [] { return MeshBuilder::Cylinder(1, std::numeric_limits<float>::infinity(), 8); }},
                      BadCase{"TubeInnerNotInside", [] { return MeshBuilder::Tube(1, 1, 1, 8); }},
                      BadCase{"TorusFatterThanItsRing", [] { return MeshBuilder::Torus(0.5f, 1, 8, 8); }},
                      BadCase{"SphereZero", [] { return MeshBuilder::Sphere(0, 8, 4); }},
                      BadCase{"CapsuleNaN", [] { return MeshBuilder::Capsule(kNaN, 1, 8, 4); }},
                      BadCase{"PlaneNegative", [] { return MeshBuilder::Plane(-1, 1); }},
                      BadCase{"ExtrudeTwoPoints",
                              [] {
                                const glm::vec2 outline[] = {{0, 0}, {1, 0}};
                                return MeshBuilder::Extrude(outline, 1);
                              }},
                      BadCase{"ExtrudeCollinear",
                              [] {
                                // Three distinct points, but they enclose no area, so counting
                                // points is not enough to reject them.
                                const glm::vec2 outline[] = {{0, 0}, {1, 0}, {2, 0}};
                                return MeshBuilder::Extrude(outline, 1);
                              }},
                      BadCase{"ExtrudeNaNPoint",
                              [] {
                                const glm::vec2 outline[] = {{0, 0}, {1, 0}, {kNaN, 1}};
                                return MeshBuilder::Extrude(outline, 1);
                              }},
                      BadCase{"ExtrudeZeroDepth", [] { return MeshBuilder::Extrude(kLShape, 0); }},
                      BadCase{"LatheOnePoint",
                              [] {
                                // Two entries at the same place amount to one point, which leaves
                                // no segment to revolve.
                                const glm::vec2 profile[] = {{1, 0}, {1, 0}};
                                return MeshBuilder::Lathe(profile, 8);
                              }},
                      BadCase{"LatheNegativeRadius",
                              [] {
                                const glm::vec2 profile[] = {{1, 0}, {-1, 1}};
                                return MeshBuilder::Lathe(profile, 8);
                              }}),
    [](const auto& info) { return info.param.name; });

TEST(MeshBuilder, TooFewSegmentsAreRaisedWithAWarning) {
  Log::SetConsoleEnabled(false);
  LogCapture log;
  // A low count is repaired, unlike the sizes above that give an empty mesh. One segment becomes
  // three, a triangular prism with volume 0.5 * 3 * sin(120 degrees) = 1.299.
  const Mesh mesh = MeshBuilder::Cylinder(1, 1, 1);
  const Mesh plane = MeshBuilder::Plane(1, 1, 0);
  Log::SetConsoleEnabled(true);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "segments 1 raised to 3"));
  EXPECT_TRUE(Watertight(mesh));
  EXPECT_NEAR(SignedVolume(mesh), PolygonPrism(1, 1, 3), 1e-5);
  // Zero subdivisions become one cell, made of two triangles.
  EXPECT_EQ(plane.TriangleCount(), 2u);
}

TEST(MeshBuilder, SelfIntersectingOutlineStillGivesValidTriangles) {
  Log::SetConsoleEnabled(false);
  LogCapture log;
  // The edges (0, 0)-(2, 2) and (2, 0)-(0, 2) cross at (1, 1), and the two halves cancel to a
  // signed area of zero, so the outline has no clear winding. Coverage is therefore not checked,
  // only the usual (4 - 2) * 3 indices, each within range.
  const glm::vec2 bowtie[] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  const std::vector<uint32_t> tris = MeshBuilder::Triangulate(bowtie);
  Log::SetConsoleEnabled(true);
  EXPECT_EQ(tris.size(), 6u);
  for (uint32_t i : tris) EXPECT_LT(i, 4u);
}

} // namespace
} // namespace tq
