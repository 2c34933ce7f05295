/*
 * Checks Mesh through its public calls: small meshes are built by hand or with MeshBuilder,
 * changed, and read back. The first part morphs one triangle through blend shapes, using output
 * buffers that the fixture keeps between calls. The second watches the revision counter, which has
 * to rise on edits and stay put on reads, morphs and shrinking. The rest covers bounds,
 * recalculated normals, sub-mesh ranges, colour padding and the messages of Validate. Expected
 * numbers for a box rest on its 24 vertices and 36 indices.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"
#include "engine/render/MeshBuilder.h"
#include "tests/engine/render/MeshChecks.h"

#include <functional>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace tq {
namespace {

// A single upward triangle with one blend shape that lifts its apex and one that widens it.
class BlendShapeMesh : public ::testing::Test {
protected:
  void SetUp() override {
    mesh.AddVertex({0, 0, 0}, {0, 0, 1}, {0, 0});
    mesh.AddVertex({1, 0, 0}, {0, 0, 1}, {1, 0});
    mesh.AddVertex({0, 1, 0}, {0, 0, 1}, {0, 1});
    mesh.AddTriangle(0, 1, 2);
    // A shape holds one delta per vertex, so the three vertices go in first. At full weight the
    // apex normal becomes (0,0,1) + (0,1,-1) = (0,1,0). "Widen" leaves its normal deltas empty,
    // which has to be accepted as no change to the normals.
    ASSERT_TRUE(mesh.AddBlendShape({"Lift", {{0, 0, 0}, {0, 0, 0}, {0, 2, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 1, -1}}}));
    ASSERT_TRUE(mesh.AddBlendShape({"Widen", {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {}}));
  }

  // Weights follow the order in which the shapes were added, Lift then Widen. The result is a copy
  // of the positions; the morphed normals are read from the member afterwards.
  std::vector<glm::vec3> Morph(std::vector<float> weights) {
    mesh.ApplyBlendShapes(weights, positions, normals);
    return positions;
  }

  Mesh mesh{"Face"};
  // Both output buffers outlive a Morph call, so a test can see whether the next call reuses their
  // storage.
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
};

// Weights are percentages. `apex` is the expected position of vertex 2, which Lift moves, and
// `right` that of vertex 1, which Widen moves.
struct MorphCase {
  float lift;
  float widen;
  glm::vec3 apex;
  glm::vec3 right;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter when a case fails.
void PrintTo(const MorphCase& c, std::ostream* os) { *os << "lift " << c.lift << ", widen " << c.widen; }

class BlendShapeWeights : public BlendShapeMesh, public ::testing::WithParamInterface<MorphCase> {};

// Deltas are scaled by weight / 100 and summed: at lift 25 and widen 100 the apex rises to 1 +
// 0.25 * 2 = 1.5 and the right corner moves to 1 + 1 = 2. These values are exact in float, so they
// are compared without a tolerance.
TEST_P(BlendShapeWeights, MoveVerticesLinearlyAndClampToTheRange) {
  const std::vector<glm::vec3> morphed = Morph({GetParam().lift, GetParam().widen});
  ASSERT_EQ(morphed.size(), 3u);
  EXPECT_EQ(morphed[2], GetParam().apex);
  EXPECT_EQ(morphed[1], GetParam().right);
}

// NaN compares false with both ends of a range, so a plain clamp would let it through and spoil
// the positions; the case expects it to count as zero.
INSTANTIATE_TEST_SUITE_P(Mesh, BlendShapeWeights,
                         ::testing::Values(MorphCase{0, 0, {0, 1, 0}, {1, 0, 0}},   // base
                                           MorphCase{50, 0, {0, 2, 0}, {1, 0, 0}},  // midway
                                           MorphCase{100, 0, {0, 3, 0}, {1, 0, 0}}, // full
                                           MorphCase{250, 0, {0, 3, 0}, {1, 0, 0}}, // clamped to 100
                                           MorphCase{-40, 0, {0, 1, 0}, {1, 0, 0}}, // clamped to 0
                                           MorphCase{std::numeric_limits<float>::quiet_NaN(), 0, {0, 1, 0}, {1, 0, 0}},
                                           MorphCase{25, 100, {0, 1.5f, 0}, {2, 0, 0}})); // shapes add up

// Half weight gives (0,0,1) + 0.5 * (0,1,-1) = (0, 0.5, 0.5), which is only about 0.707 long, so
// this case shows the scaling back to unit length. At full weight the sum is already a unit
// vector.
TEST_F(BlendShapeMesh, MorphedNormalsAreRenormalised) {
  Morph({100, 0});
  ASSERT_EQ(normals.size(), 3u);
  EXPECT_EQ(normals[0], glm::vec3(0, 0, 1));
  EXPECT_NEAR(glm::distance(normals[2], glm::normalize(glm::vec3(0, 1, 0))), 0.0f, 1e-6f);
  Morph({50, 0});
  EXPECT_NEAR(glm::distance(normals[2], glm::normalize(glm::vec3(0, 0.5f, 0.5f))), 0.0f, 1e-6f);
}

// `{100}` is a list holding the single weight 100, not a hundred zeros. Widen has no weight there,
// so the right corner stays put; an empty list gives the base shape.
TEST_F(BlendShapeMesh, MissingTrailingWeightsCountAsZero) {
  EXPECT_EQ(Morph({100})[1], glm::vec3(1, 0, 0));
  EXPECT_EQ(Morph({})[2], glm::vec3(0, 1, 0));
}

// The first call sizes the buffers. The eleven calls that follow must write into the same storage,
// since an unchanged data pointer means that no reallocation took place.
TEST_F(BlendShapeMesh, ReusesOutputBuffersOfTheRightSize) {
  Morph({10, 10});
  const glm::vec3* positionData = positions.data();
  const glm::vec3* normalData = normals.data();
  for (float w = 0; w <= 100; w += 10) Morph({w, 100 - w});
  EXPECT_EQ(positions.data(), positionData);
  EXPECT_EQ(normals.data(), normalData);
}

// Morphing writes to the caller's buffers. If it touched the mesh itself, the next morph would
// start from a shape that is already moved.
TEST_F(BlendShapeMesh, DoesNotChangeTheMesh) {
  const uint64_t revision = mesh.Revision();
  Morph({100, 100});
  EXPECT_EQ(mesh.Revision(), revision);
  EXPECT_EQ(mesh.Positions()[2], glm::vec3(0, 1, 0));
}

// The result is the index in order of adding, or -1 when no name matches. Case counts, and an
// empty name matches neither shape.
TEST_F(BlendShapeMesh, ShapesAreFoundByExactName) {
  EXPECT_EQ(mesh.FindBlendShape("Lift"), 0);
  EXPECT_EQ(mesh.FindBlendShape("Widen"), 1);
  EXPECT_EQ(mesh.FindBlendShape("lift"), -1);
  EXPECT_EQ(mesh.FindBlendShape(""), -1);
}

// The console is silenced around the expected error, while the capture, created before the call,
// still records it. The refused shape has deltas of one where the first has zero at vertex 0, so
// reading that delta tells which of them was kept.
TEST_F(BlendShapeMesh, DuplicateNameIsRefusedWithAnError) {
  Log::SetConsoleEnabled(false);
  LogCapture log;
  EXPECT_FALSE(mesh.AddBlendShape({"Lift", std::vector<glm::vec3>(3, glm::vec3(1.0f)), {}}));
  Log::SetConsoleEnabled(true);
  EXPECT_EQ(mesh.BlendShapeCount(), 2u);
  EXPECT_EQ(mesh.GetBlendShape(0).positionDeltas[0], glm::vec3(0.0f)) << "original shape kept";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Lift' already exists"));
}

// The vertex arrives after the shapes. Their delta lists have to grow with it, or they would be
// one entry short of the vertex count.
TEST_F(BlendShapeMesh, NewVerticesGetZeroDeltas) {
  mesh.AddVertex({5, 5, 5}, {0, 1, 0}, {0, 0});
  EXPECT_TRUE(mesh.Validate().Ok()) << mesh.Validate().ErrorMessage();
  EXPECT_EQ(Morph({100, 100})[3], glm::vec3(5, 5, 5));
}

// --- Revision --------------------------------------------------------------------------------------

struct Edit {
  // Doubles as the suffix of the generated test name, so it may hold only letters, digits and
  // underscores.
  std::string name;
  std::function<void(Mesh&)> apply;
};

void PrintTo(const Edit& e, std::ostream* os) { *os << e.name; }

class RevisionBump : public ::testing::TestWithParam<Edit> {};

// The counter must grow, but by how much is left open, so an edit may raise it more than once.
TEST_P(RevisionBump, EveryEditBumpsTheRevision) {
  Mesh mesh = MeshBuilder::Box({1, 1, 1});
  const uint64_t before = mesh.Revision();
  GetParam().apply(mesh);
  EXPECT_GT(mesh.Revision(), before);
}

// Several edits write back what the mesh already holds, such as its own positions. They must still
// count, because the revision records that an edit was made and not whether the values differ.
INSTANTIATE_TEST_SUITE_P(Mesh, RevisionBump,
                         ::testing::Values(Edit{"SetPositions", [](Mesh& m) { m.SetPositions(m.Positions()); }},
                                           Edit{"SetNormals", [](Mesh& m) { m.SetNormals(m.Normals()); }},
                                           Edit{"SetUvs", [](Mesh& m) { m.SetUvs(m.Uvs()); }},
                                           Edit{"SetColors",
                                                [](Mesh& m) { m.SetColors(std::vector<Color>(m.VertexCount())); }},
                                           Edit{"SetIndices",
                                                [](Mesh& m) {
                                                  m.SetIndices({0, 1, 2});
                                                }},
                                           Edit{"AddVertex",
                                                [](Mesh& m) {
                                                  m.AddVertex({}, {0, 1, 0}, {});
                                                }},
                                           Edit{"AddTriangle", [](Mesh& m) { m.AddTriangle(0, 1, 2); }},
                                           Edit{"SetSubMeshes",
                                                [](Mesh& m) {
                                                  // One range over the 36 indices of the box, moved to
                                                  // material slot 1.
                                                  m.SetSubMeshes({{0, 36, 1}});
                                                }},
                                           Edit{"AddBlendShape",
                                                [](Mesh& m) {
                                                  m.AddBlendShape({"S", std::vector<glm::vec3>(m.VertexCount()), {}});
                                                }},
                                           Edit{"ClearBlendShapes", [](Mesh& m) { m.ClearBlendShapes(); }},
                                           Edit{"RecalculateNormals", [](Mesh& m) { m.RecalculateNormals(); }},
                                           Edit{"Clear", [](Mesh& m) { m.Clear(); }}),
                         [](const auto& info) { return info.param.name; });

// The mesh is const, so just its const methods can be called here. Their results are cast to void
// because the counter is what matters.
TEST(Mesh, ReadingDoesNotBumpTheRevision) {
  const Mesh mesh = MeshBuilder::Box({1, 1, 1});
  const uint64_t revision = mesh.Revision();
  (void)mesh.ComputeBounds();
  (void)mesh.Validate();
  (void)mesh.GetSubMesh(0);
  EXPECT_EQ(mesh.Revision(), revision);
}

// Appending five boxes grows the vectors in steps, which can leave spare capacity. The copy is
// taken before shrinking, so contents are compared by value while the original gives up its spare
// storage.
TEST(Mesh, ShrinkingKeepsEveryVertexIndexAndTheRevision) {
  Mesh mesh;
  for (int i = 0; i < 5; ++i)
    MeshBuilder::Append(mesh, MeshBuilder::Box({1, 1, 1}), glm::translate(glm::mat4(1), glm::vec3(2.0f * i, 0, 0)), i);
  const Mesh before = mesh;
  const uint64_t revision = mesh.Revision();
  mesh.ShrinkToFit();
  EXPECT_EQ(mesh.Revision(), revision) << "no vertex changed, so nothing needs uploading again";
  EXPECT_EQ(mesh.Positions(), before.Positions());
  EXPECT_EQ(mesh.Normals(), before.Normals());
  EXPECT_EQ(mesh.Indices(), before.Indices());
  EXPECT_EQ(mesh.StoredSubMeshes(), before.StoredSubMeshes());
  EXPECT_EQ(mesh.Positions().capacity(), mesh.Positions().size());
}

// --- Bounds and normals ----------------------------------------------------------------------------

TEST(Mesh, BoundsEncloseEveryPosition) {
  Mesh mesh;
  EXPECT_EQ(mesh.ComputeBounds().Size(), glm::vec3(0.0f)) << "empty mesh";
  mesh.SetPositions({{1, -2, 3}, {-4, 5, 0.5f}, {0, 0, -6}});
  const Bounds b = mesh.ComputeBounds();
  EXPECT_EQ(b.min, glm::vec3(-4, -2, -6));
  EXPECT_EQ(b.max, glm::vec3(1, 5, 3));
  EXPECT_EQ(b.Center(), glm::vec3(-1.5f, 1.5f, -1.5f));
  EXPECT_TRUE(b.Contains({0, 0, 0}));
  EXPECT_FALSE(b.Contains({2, 0, 0}));
}

// The box has four vertices of its own per face, so averaging over the triangles at a vertex never
// mixes two faces. The normals are first overwritten with one direction, so a recalculation that
// did nothing would fail.
TEST(Mesh, RecalculatedNormalsKeepHardEdgesOnSplitVertices) {
  Mesh box = MeshBuilder::Box({1, 2, 3});
  const std::vector<glm::vec3> original = box.Normals();
  box.SetNormals(std::vector<glm::vec3>(box.VertexCount(), glm::vec3(0, 0, -1)));
  box.RecalculateNormals();
  for (size_t v = 0; v < box.VertexCount(); ++v)
    EXPECT_NEAR(glm::distance(box.Normals()[v], original[v]), 0.0f, 1e-6f) << "vertex " << v;
}

TEST(Mesh, RecalculatedNormalsSmoothSharedVerticesOutwards) {
  // An octahedron with shared corners: each corner's normal is the average of four faces, radial.
  Mesh mesh;
  mesh.SetPositions({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
  // Triangles wind outwards: the first joins +X, +Y and +Z, and its cross product is (1,1,1).
  mesh.SetIndices({0, 2, 4, 4, 2, 1, 1, 2, 5, 5, 2, 0, 4, 3, 0, 1, 3, 4, 5, 3, 1, 0, 3, 5});
  mesh.SetUvs(std::vector<glm::vec2>(6));
  mesh.RecalculateNormals();
  // The corners lie on the unit sphere, so the radial normal equals the position. At +X the four
  // face directions (1, ±1, ±1) add up to (4,0,0), which normalises to (1,0,0).
  for (size_t v = 0; v < 6; ++v) EXPECT_NEAR(glm::distance(mesh.Normals()[v], mesh.Positions()[v]), 0.0f, 1e-6f);
  EXPECT_TRUE(test::WindingMatchesNormals(mesh));
  // The winding check compares triangles with the mesh's own normals; a positive volume shows from
  // the positions alone that the surface faces outwards.
  EXPECT_GT(test::SignedVolume(mesh), 0.0);
}

// The cross products are (0,0,16) and (1,0,0), so weighing by area makes z sixteen times x, above
// the factor of ten asked for. Equal weights, or weights by the corner angle, which is 90 degrees
// in both, would give a ratio of one.
TEST(Mesh, RecalculatedNormalsWeighLargerTrianglesMore) {
  // Two triangles share vertex 0: a big one facing +Z and a small one facing +X.
  Mesh mesh;
  mesh.SetPositions({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 1, 0}, {0, 0, 1}, {7, 7, 7}});
  mesh.SetIndices({0, 1, 2, 0, 3, 4});
  mesh.RecalculateNormals();
  const glm::vec3 n = mesh.Normals()[0];
  EXPECT_GT(n.z, n.x * 10.0f);
  // No face adds to this normal. Normalising the zero sum would give NaN, so +Y stands in.
  EXPECT_EQ(mesh.Normals()[5], glm::vec3(0, 1, 0)) << "a vertex on no triangle";
}

// --- Sub-meshes and validation ---------------------------------------------------------------------

TEST(Mesh, WithoutStoredSubMeshesTheWholeListIsSlotZero) {
  Mesh mesh;
  EXPECT_EQ(mesh.SubMeshCount(), 0u);
  mesh = MeshBuilder::Box({1, 1, 1});
  ASSERT_EQ(mesh.SubMeshCount(), 1u);
  EXPECT_EQ(mesh.GetSubMesh(0), (SubMesh{0, 36, 0}));
  mesh.SetSubMeshes({{0, 12, 0}, {12, 24, 4}});
  ASSERT_EQ(mesh.SubMeshCount(), 2u);
  EXPECT_EQ(mesh.GetSubMesh(1).materialSlot, 4);
  mesh.SetSubMeshes({});
  EXPECT_EQ(mesh.SubMeshCount(), 1u);
}

// Colours are either absent or one per vertex. The second vertex brings the first colour, so the
// list is filled up with white behind it, and the third vertex gets white as well.
TEST(Mesh, AddVertexWithColourGivesEarlierVerticesWhite) {
  Mesh mesh;
  mesh.AddVertex({0, 0, 0}, {0, 1, 0}, {0, 0});
  mesh.AddVertex({1, 0, 0}, {0, 1, 0}, {1, 0}, Color(0, 0, 1));
  mesh.AddVertex({2, 0, 0}, {0, 1, 0}, {1, 1});
  ASSERT_EQ(mesh.Colors().size(), 3u);
  EXPECT_EQ(mesh.Colors()[0], Color::White());
  EXPECT_EQ(mesh.Colors()[1], Color(0, 0, 1));
  EXPECT_EQ(mesh.Colors()[2], Color::White());
}

struct BrokenMesh {
  std::string name;
  std::function<void(Mesh&)> breakIt;
  // Part of the expected error text; the wording around it may change without breaking the case.
  std::string message;
};

void PrintTo(const BrokenMesh& b, std::ostream* os) { *os << b.name; }

class Validation : public ::testing::TestWithParam<BrokenMesh> {};

// The box must validate before it is broken, so the failure can only come from the edit under
// test.
TEST_P(Validation, NamesTheMeshAndTheProblem) {
  Mesh mesh = MeshBuilder::Box({1, 1, 1});
  mesh.SetName("Bonnet");
  ASSERT_TRUE(mesh.Validate().Ok());
  GetParam().breakIt(mesh);
  const Result<void> result = mesh.Validate();
  ASSERT_FALSE(result.Ok());
  EXPECT_NE(result.ErrorMessage().find("mesh 'Bonnet'"), std::string::npos) << result.ErrorMessage();
  EXPECT_NE(result.ErrorMessage().find(GetParam().message), std::string::npos) << result.ErrorMessage();
}

INSTANTIATE_TEST_SUITE_P(Mesh, Validation,
                         ::testing::Values(BrokenMesh{"ShortNormals",
                                                      [](Mesh& m) {
                                                        m.SetNormals({{0, 1, 0}});
                                                      },
                                                      "1 normals for 24 vertices"},
                                           BrokenMesh{"ShortUvs",
                                                      [](Mesh& m) {
                                                        m.SetUvs({{0, 0}, {1, 1}});
                                                      },
                                                      "2 UVs for 24 vertices"},
                                           BrokenMesh{"ShortColours", [](Mesh& m) { m.SetColors({Color::White()}); },
                                                      "1 colours"},
                                           BrokenMesh{"IndexOutOfRange",
                                                      [](Mesh& m) {
                                                        // The last valid index is 23, so 24 is the first one
                                                        // out of range, and it stands at place 2 of the
                                                        // list.
                                                        m.SetIndices({0, 1, 24});
                                                      },
                                                      "index 24 at 2 is out of range"},
                                           BrokenMesh{"NaNPosition",
                                                      [](Mesh& m) {
                                                        std::vector<glm::vec3> p = m.Positions();
                                                        p[3].y = std::numeric_limits<float>::quiet_NaN();
                                                        m.SetPositions(p);
                                                      },
                                                      "position 3 is not a finite number"},
                                           BrokenMesh{"SubMeshPastTheEnd",
                                                      [](Mesh& m) {
                                                        // Start and count are both multiples of three, so
                                                        // the range holds whole triangles and fails just for
                                                        // its end: 30 + 9 = 39 of 36 indices.
                                                        m.SetSubMeshes({{30, 9, 0}});
                                                      },
                                                      "runs past the 36 indices"},
                                           BrokenMesh{"SubMeshSplitsATriangle",
                                                      [](Mesh& m) {
                                                        // The count is one whole triangle and the range
                                                        // fits, but it starts at the second index of the
                                                        // first triangle.
                                                        m.SetSubMeshes({{1, 3, 0}});
                                                      },
                                                      "whole triangles"},
                                           BrokenMesh{"NegativeSlot",
                                                      [](Mesh& m) {
                                                        // The range covers the box exactly, which leaves the
                                                        // slot as the sole error.
                                                        m.SetSubMeshes({{0, 36, -1}});
                                                      },
                                                      "negative material slot"}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace tq
