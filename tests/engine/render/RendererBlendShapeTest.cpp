/*
 * Checks that the blend shape weights of a skinned renderer reach the mesh handed to the backend.
 * The drawing tests place a camera, set weights, step the world so a frame is recorded, then read
 * vertex positions from the frame's only opaque item; no GPU is involved. Shapes come either from
 * a shared mesh that carries them or from recipes in the component's own fields. Weights are
 * percentages, so 100 applies a shape's full offset.
 */
#include "RenderTestScene.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace tq::test {
namespace {

// A 1 m plane whose "Lift" shape raises every vertex by 1 m and whose "Slide" moves them 2 m in x.
std::shared_ptr<Mesh> LiftablePlane() {
  auto mesh = std::make_shared<Mesh>(MeshBuilder::Plane(1.0f, 1.0f, 1));
  BlendShape lift{"Lift", std::vector<glm::vec3>(mesh->VertexCount(), glm::vec3(0, 1, 0)), {}};
  BlendShape slide{"Slide", std::vector<glm::vec3>(mesh->VertexCount(), glm::vec3(2, 0, 0)), {}};
  // The order of adding sets the indices used below: Lift is 0 and Slide is 1.
  EXPECT_TRUE(mesh->AddBlendShape(lift));
  EXPECT_TRUE(mesh->AddBlendShape(slide));
  return mesh;
}

class SkinnedBlendShapes : public RenderFixture {
protected:
  SkinnedMeshRenderer& AddSkinned(std::shared_ptr<Mesh> mesh) {
    GameObject& go = ActiveScene().CreateObject("Face");
    auto& skinned = go.AddComponent<SkinnedMeshRenderer>();
    skinned.SetSharedMesh(std::move(mesh));
    return skinned;
  }
  // The mesh the render system handed the backend for the only drawn object.
  const Mesh& Drawn() {
    // A wrong count does not end the test here; with no item at all, at(0) throws. The tests call
    // this again after each Step instead of keeping the reference.
    EXPECT_EQ(View().opaque.size(), 1u);
    return *View().opaque.at(0).mesh;
  }
};

struct WeightCase {
  float weight;
  // Metres of rise: the weight clamped to 0..100, over 100, times Lift's 1 m, so 150 gives 1.0.
  float expectedLift;
};

class SkinnedWeights : public SkinnedBlendShapes, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(SkinnedWeights, MorphTheDrawnMesh) {
  auto base = LiftablePlane();
  AddCamera({0, 3, -3}, {0, 0, 0});
  SkinnedMeshRenderer& skinned = AddSkinned(base);
  skinned.SetBlendShapeWeight(0, GetParam().weight);
  Step();
  const Mesh& drawn = Drawn();
  // Must stop on a mismatch, because the loop indexes both meshes with the same v.
  ASSERT_EQ(drawn.VertexCount(), base->VertexCount());
  for (size_t v = 0; v < drawn.VertexCount(); ++v) {
    EXPECT_NEAR(drawn.Positions()[v].y, base->Positions()[v].y + GetParam().expectedLift, 1e-5f) << "vertex " << v;
    // Slide stays at weight 0, so x must not move.
    EXPECT_NEAR(drawn.Positions()[v].x, base->Positions()[v].x, 1e-5f) << "vertex " << v;
  }
  EXPECT_FLOAT_EQ(skinned.GetBlendShapeWeight(0), std::clamp(GetParam().weight, 0.0f, 100.0f));
  EXPECT_EQ(base->Positions()[0].y, 0.0f) << "the shared base mesh is never changed";
}

INSTANTIATE_TEST_SUITE_P(Weights, SkinnedWeights,
                         ::testing::Values(WeightCase{0.0f, 0.0f}, WeightCase{50.0f, 0.5f}, WeightCase{100.0f, 1.0f},
                                           WeightCase{150.0f, 1.0f}, WeightCase{-20.0f, 0.0f}));

TEST_F(SkinnedBlendShapes, ShapesAddUpAndFollowLaterChanges) {
  AddCamera({0, 3, -3}, {0, 0, 0});
  SkinnedMeshRenderer& skinned = AddSkinned(LiftablePlane());
  skinned.SetBlendShapeWeight(0, 100.0f);
  skinned.SetBlendShapeWeight(1, 50.0f);
  Step();
  const glm::vec3 first = Drawn().Positions()[0];
  EXPECT_NEAR(first.y, 1.0f, 1e-5f);
  // Vertex 0 starts at x = -0.5, and half of Slide's 2 m brings it to 0.5.
  EXPECT_NEAR(first.x, -0.5f + 1.0f, 1e-5f);

  // Back at zero the vertex must return to its base position, which fails if offsets pile up on
  // the last result.
  skinned.SetBlendShapeWeight(0, 0.0f);
  skinned.SetBlendShapeWeight(1, 0.0f);
  Step();
  EXPECT_NEAR(Drawn().Positions()[0].y, 0.0f, 1e-5f);
  EXPECT_NEAR(Drawn().Positions()[0].x, -0.5f, 1e-5f);
}

TEST_F(SkinnedBlendShapes, UnknownIndexIsRefusedWithAWarning) {
  SkinnedMeshRenderer& skinned = AddSkinned(LiftablePlane());
  // Only indices 0 and 1 exist. The refusal happens in the call itself, so no camera or Step is
  // needed.
  skinned.SetBlendShapeWeight(7, 40.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no blend shape 7"));
  EXPECT_EQ(skinned.GetBlendShapeWeight(7), 0.0f);
  EXPECT_EQ(skinned.BlendShapeCount(), 2);
  EXPECT_EQ(skinned.GetBlendShapeIndex("Slide"), 1);
  EXPECT_EQ(skinned.GetBlendShapeIndex("Nope"), -1);
}

TEST_F(SkinnedBlendShapes, DentFromSceneFieldsMovesOnlyNearbyVertices) {
  AddCamera({0, 3, -3}, {0, 0, 0});
  GameObject& go = ActiveScene().CreateObject("Door");
  auto& skinned = go.AddComponent<SkinnedMeshRenderer>();
  ShapeRecipe panel;
  panel.shape = ShapeKind::Plane;
  panel.size = {2.0f, 1.0f, 2.0f};
  panel.subdivisions = 8;
  skinned.shapes = {panel};
  BlendShapeRecipe dent;
  dent.name = "Dent";
  dent.center = {0, 0, 0};
  dent.radius = 0.5f;
  dent.offset = {0, -0.1f, 0};
  skinned.blendShapes = {dent};
  // Entry 0 belongs to the first recipe, Dent.
  skinned.blendShapeWeights = {100.0f};

  Step();
  const Mesh& drawn = Drawn();
  // Guards against a grid with no vertex at the centre, where the loop would check no dent depth.
  bool centreMoved = false;
  for (size_t v = 0; v < drawn.VertexCount(); ++v) {
    const glm::vec3 p = drawn.Positions()[v];
    // Measured in the XZ plane, since the dent changes y.
    const float distance = glm::length(glm::vec2(p.x, p.z));
    if (distance < 1e-4f) {
      EXPECT_NEAR(p.y, -0.1f, 1e-5f);
      centreMoved = true;
    }
    if (distance >= 0.5f) {
      EXPECT_EQ(p.y, 0.0f) << "vertex " << v << " lies outside the dent";
    }
  }
  EXPECT_TRUE(centreMoved);

  // Half weight halves the depth: 0.5 * -0.1 = -0.05.
  skinned.SetBlendShapeWeight(skinned.GetBlendShapeIndex("Dent"), 50.0f);
  Step();
  for (const glm::vec3& p : Drawn().Positions())
    if (glm::length(glm::vec2(p.x, p.z)) < 1e-4f) {
      EXPECT_NEAR(p.y, -0.05f, 1e-5f);
    }
}

} // namespace
} // namespace tq::test
