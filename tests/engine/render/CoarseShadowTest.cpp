/*
 * Checks the coarser build that a shape recipe can derive from itself, and when renderers use it
 * for shadows or for drawing. The parameterised cases compare the counts from Coarser with
 * expected ones. The scene tests give a filter or a skinned panel its shapes, run Step, and then
 * compare the mesh pointers or index counts in the view's draw and caster lists with what the
 * component reports.
 */
#include "RenderTestScene.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace tq::test {
namespace {

// The four numbers are what Coarser must return, not what goes into it. The stream operator lets a
// failing case print its name.
struct CoarserCase {
  const char* name;
  ShapeRecipe recipe;
  int segments, rings, bevelSegments, subdivisions;
  friend std::ostream& operator<<(std::ostream& os, const CoarserCase& c) { return os << c.name; }
};

// With the defaults, 4 bevel segments halve to 2 and 1 subdivision stays 1, which is why several
// cases below end in 2, 1.
ShapeRecipe Recipe(ShapeKind kind, int segments, int rings, int bevelSegments = 4, int subdivisions = 1) {
  ShapeRecipe r;
  r.shape = kind;
  r.segments = segments;
  r.rings = rings;
  r.bevelSegments = bevelSegments;
  r.subdivisions = subdivisions;
  return r;
}

class CoarserParts : public ::testing::TestWithParam<CoarserCase> {};

TEST_P(CoarserParts, HalveTheirFacetsButKeepTheShape) {
  const CoarserCase& c = GetParam();
  const ShapeRecipe coarse = c.recipe.Coarser();
  EXPECT_EQ(coarse.segments, c.segments);
  EXPECT_EQ(coarse.rings, c.rings);
  EXPECT_EQ(coarse.bevelSegments, c.bevelSegments);
  EXPECT_EQ(coarse.subdivisions, c.subdivisions);
  EXPECT_TRUE(coarse.Validate()) << "a coarser part is still a valid part";
  // Equal counts are allowed, since a part that is already coarse may have nothing left to lose.
  EXPECT_LE(coarse.Build().IndexCount(), c.recipe.Build().IndexCount());
}

// Counts are halved rounding down, with floors: 28 becomes 14 and 3 bevel segments become 1. A
// cylinder with 10 segments stops at 8 instead of 5, but one that starts at 6 is not raised. A
// torus with 4 rings keeps 3, not 2, and a single ring stays.
INSTANTIATE_TEST_SUITE_P(
    ShapeRecipe, CoarserParts,
    ::testing::Values(CoarserCase{"tyre", Recipe(ShapeKind::Torus, 28, 8), 14, 4, 2, 1},
                      CoarserCase{"roundStaysAnOctagon", Recipe(ShapeKind::Cylinder, 10, 12), 8, 6, 2, 1},
                      CoarserCase{"alreadyCoarseStaysAsItIs", Recipe(ShapeKind::Cylinder, 6, 1), 6, 1, 2, 1},
                      CoarserCase{"thinTubeKeepsThreeRings", Recipe(ShapeKind::Torus, 28, 4), 14, 3, 2, 1},
                      CoarserCase{"bevelledBox", Recipe(ShapeKind::BevelledBox, 24, 12, 3), 12, 6, 1, 1},
                      CoarserCase{"panel", Recipe(ShapeKind::Plane, 24, 12, 4, 32), 12, 6, 2, 16}),
    [](const auto& info) { return std::string(info.param.name); });

class CoarseShadows : public RenderFixture {
protected:
  // The camera looks at the origin, where the tests put their object, and the light has shadows
  // switched on so that there are caster lists to look at.
  CoarseShadows() {
    AddCamera({0, 2, -6}, {0, 0, 0});
    ActiveScene().CreateObject("Sun").AddComponent<Light>().shadows = LightShadows::Soft;
  }
  static ShapeRecipe Wheel() { return Recipe(ShapeKind::Torus, 28, 8); }
  // The caster may be in either list, so the moving one is used when the other is empty. A wrong
  // count is only recorded as a failure, and at() then throws on an empty list instead of reading
  // past its end.
  static const DrawItem& OnlyCaster(const RenderView& view) {
    const auto& casters = view.shadowCasters.empty() ? view.movingShadowCasters : view.shadowCasters;
    EXPECT_EQ(casters.size(), 1u);
    return casters.at(0);
  }
};

TEST_F(CoarseShadows, AFilterThatAsksForOneCastsWithTheCoarserBuildAndIsDrawnInFull) {
  GameObject& go = ActiveScene().CreateObject("Wheel");
  auto& filter = go.AddComponent<MeshFilter>();
  filter.shapes = {Wheel()};
  auto& renderer = go.AddComponent<MeshRenderer>();
  Step();
  EXPECT_EQ(OnlyCaster(View()).mesh, filter.SharedMesh().get()) << "without the flag the drawn mesh casts";

  filter.coarseShadow = true;
  Step();
  ASSERT_NE(filter.CoarseMesh(), nullptr);
  // A fresh build of the coarser recipe gives the expected count, so the check holds whatever
  // number of indices a torus has.
  EXPECT_EQ(filter.CoarseMesh()->IndexCount(), Wheel().Coarser().Build().IndexCount());
  EXPECT_EQ(OnlyCaster(View()).mesh, filter.CoarseMesh().get());
  ASSERT_EQ(View().opaque.size(), 1u);
  EXPECT_EQ(View().opaque[0].mesh, filter.SharedMesh().get()) << "the view still draws the full mesh";
  EXPECT_EQ(renderer.DrawnShadowMesh(), filter.CoarseMesh());
}

TEST_F(CoarseShadows, FarAwayAFilterWithALevelOfDetailIsDrawnCoarserAndNearByInFull) {
  GameObject& go = ActiveScene().CreateObject("Wheel");
  auto& filter = go.AddComponent<MeshFilter>();
  filter.shapes = {Wheel()};
  auto& renderer = go.AddComponent<MeshRenderer>();
  EXPECT_EQ(renderer.DrawnLodMesh(), nullptr) << "not asked for";
  // Turns on the level of detail while coarseShadow stays off. With the camera at (0, 2, -6) the
  // rows below are about 6.3, 36 and 2.8 m away. The near row comes again after the far one, so a
  // choice that stuck at coarse would fail.
  filter.lodScreenHeight = 0.1f;
  struct Row {
    float z;
    bool coarse;
  };
  // The camera stands 6 m before the origin; the ring is about 1.2 m across.
  for (const Row row : {Row{0.0f, false}, Row{30.0f, true}, Row{-4.0f, false}}) {
    go.GetTransform().SetPosition({0, 0, row.z});
    Step();
    ASSERT_EQ(View().opaque.size(), 1u) << row.z;
    EXPECT_EQ(View().opaque[0].mesh == filter.CoarseMesh().get(), row.coarse) << row.z;
    if (!row.coarse) { // far away it is outside the shadow map
      EXPECT_EQ(OnlyCaster(View()).mesh, filter.CoarseMesh().get()) << "shadows take the cheaper mesh";
    }
  }
  // A NaN threshold has to read back as 0, so that no comparison is made with it.
  filter.lodScreenHeight = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(renderer.LodScreenHeight(), 0.0f);
}

TEST_F(CoarseShadows, AMeshChangedByCodeCastsAsItIsDrawn) {
  GameObject& go = ActiveScene().CreateObject("Wheel");
  auto& filter = go.AddComponent<MeshFilter>();
  filter.shapes = {Wheel()};
  filter.coarseShadow = true;
  go.AddComponent<MeshRenderer>();
  ASSERT_NE(filter.CoarseMesh(), nullptr);
  // Asking for the mesh is enough to lose the coarse one, even before any change, because from
  // here on the parts may no longer describe what is drawn.
  filter.GetMesh(); // an own copy, which its owner goes on to change
  EXPECT_EQ(filter.CoarseMesh(), nullptr);
  filter.Rebuild();
  EXPECT_NE(filter.CoarseMesh(), nullptr) << "built from the parts again";
  // This mesh was not built from the filter's parts, so there is nothing to derive a coarser one
  // from.
  filter.SetSharedMesh(std::make_shared<Mesh>(MeshBuilder::Box(glm::vec3(1.0f))));
  EXPECT_EQ(filter.CoarseMesh(), nullptr);
}

TEST_F(CoarseShadows, APanelWithBlendShapesCastsWithTheCoarsePartsOnlyWithoutASkin) {
  GameObject& go = ActiveScene().CreateObject("Bonnet");
  auto& panel = go.AddComponent<SkinnedMeshRenderer>();
  panel.shapes = {Recipe(ShapeKind::Plane, 24, 12, 4, 32)};
  EXPECT_EQ(panel.DrawnShadowMesh(), nullptr) << "not asked for";
  panel.coarseShadow = true;
  const auto shadow = panel.DrawnShadowMesh();
  ASSERT_NE(shadow, nullptr);
  // Subdivisions fall from 32 to 16 along both sides of the plane, which leaves about a quarter of
  // the triangles, safely under a third.
  EXPECT_LT(shadow->IndexCount(), panel.SharedMesh()->IndexCount() / 3);
  EXPECT_EQ(shadow->BlendShapeCount(), 0u);

  panel.SetSharedMesh(std::make_shared<Mesh>(MeshBuilder::Box(glm::vec3(1.0f))));
  EXPECT_EQ(panel.DrawnShadowMesh(), nullptr) << "the parts no longer describe what is drawn";
}

TEST_F(CoarseShadows, ADentablePanelIsDrawnCoarserWhileItIsFlat) {
  GameObject& go = ActiveScene().CreateObject("Door");
  auto& panel = go.AddComponent<SkinnedMeshRenderer>();
  ShapeRecipe plane = Recipe(ShapeKind::Plane, 24, 12, 4, 32);
  plane.size = {2.0f, 1.0f, 2.0f};
  panel.shapes = {plane};
  BlendShapeRecipe dent;
  dent.name = "Dent";
  dent.radius = 0.5f;
  dent.offset = {0, -0.1f, 0};
  panel.blendShapes = {dent};
  panel.coarseWhileFlat = true;
  struct Row {
    float weight;
    bool coarse;
  };
  // Each weight gets its own Step, as the choice is read from the drawn view. Part of a dent, 40,
  // needs the full mesh as much as 100 does, and the closing 0 shows that the panel becomes coarse
  // again once it is flat.
  for (const Row row : {Row{0.0f, true}, Row{100.0f, false}, Row{40.0f, false}, Row{0.0f, true}}) {
    panel.SetBlendShapeWeight(0, row.weight);
    Step();
    ASSERT_EQ(View().opaque.size(), 1u) << row.weight;
    const Mesh* drawn = View().opaque[0].mesh;
    EXPECT_EQ(drawn->IndexCount() < panel.SharedMesh()->IndexCount(), row.coarse) << row.weight;
  }
}

} // namespace
} // namespace tq::test
