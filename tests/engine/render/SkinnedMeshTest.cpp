/*
 * Checks that a skinned mesh follows its bones, posed on the CPU by BakeMesh and on the GPU by the
 * rows in DrawnSkin, and that both give the same vertices. The first fixture binds a plane to two
 * bones; its tests move or turn a bone and compare the result with the unposed positions. The
 * second adds a camera and a cheaper mesh, steps a frame and reads from the RenderView which mesh
 * went to the view and which to the shadow casters. The bones' places when SetSkin is called are
 * the bind pose, so a test must pose them after that call to see the mesh change.
 */
#include "RenderTestScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/WorldFixture.h"

#include <glm/gtc/matrix_transform.hpp>

namespace tq::test {
namespace {

// A 1 m plane at the origin whose vertices follow two bones, 0 and 1, by the given weights.
class SkinnedMesh : public WorldFixture {
protected:
  // Weight weightOfB goes to bone b and the rest to bone a, so the sum stays 1. A further call
  // builds a new body with new bones and points a and b at those; the earlier objects stay in the
  // scene.
  SkinnedMeshRenderer& Skinned(float weightOfB) {
    GameObject& body = ActiveScene().CreateObject("Body");
    a = &ActiveScene().CreateObject("BoneA").GetTransform();
    b = &ActiveScene().CreateObject("BoneB").GetTransform();
    // Placed before SetSkin, so this offset belongs to the bind pose and does not lift the
    // vertices.
    b->SetPosition({0, 1, 0});
    auto& r = body.AddComponent<SkinnedMeshRenderer>();
    r.SetSharedMesh(std::make_shared<Mesh>(MeshBuilder::Plane(1.0f, 1.0f, 1)));
    SkinWeight w;
    // The last two slots name bone 0 but have weight 0, so they add nothing.
    w.bones = {0, 1, 0, 0};
    w.weights = {1.0f - weightOfB, weightOfB, 0, 0};
    r.SetSkin({a, b}, std::vector<SkinWeight>(r.SharedMesh()->VertexCount(), w));
    return r;
  }
  // Null until Skinned has run; the bones belong to their scene objects, not to the fixture.
  Transform* a = nullptr;
  Transform* b = nullptr;
};

TEST_F(SkinnedMesh, VerticesFollowTheirBonesByWeight) {
  struct Row {
    float weightOfB;
    float expectedX;
  };
  for (const Row row : {Row{0.0f, 0.0f}, Row{1.0f, 2.0f}, Row{0.25f, 0.5f}}) {
    SkinnedMeshRenderer& r = Skinned(row.weightOfB);
    const glm::vec3 before = r.SharedMesh()->Positions()[0];
    EXPECT_EQ(r.BakeMesh()->Positions()[0], before) << "the bind pose leaves the mesh as it is";
    // Added to the present position, since b rests at (0, 1, 0) and setting (2, 0, 0) would also
    // pull the vertices down.
    b->SetPosition(b->Position() + glm::vec3(2, 0, 0));
    EXPECT_NEAR(r.BakeMesh()->Positions()[0].x - before.x, row.expectedX, 1e-5f) << row.weightOfB;
  }
}

TEST_F(SkinnedMesh, RotatingABoneTurnsItsVerticesAndNormalsAboutIt) {
  SkinnedMeshRenderer& r = Skinned(1.0f);
  b->SetRotation(QuatFromEuler({0, 0, 90})); // about the bone at (0, 1, 0)
  const Mesh& drawn = *r.BakeMesh();
  const glm::vec3 rest = r.SharedMesh()->Positions()[0];
  // The turn is about the bone, not the origin: a rest point (x, 0, z) is (x, -1, z) from the
  // bone, turns to (1, x, z) and ends at (1, 1 + x, z). The normal has no position, so (0, 1, 0)
  // just turns to (-1, 0, 0).
  const glm::vec3 expected = glm::vec3(0, 1, 0) + QuatFromEuler({0, 0, 90}) * (rest - glm::vec3(0, 1, 0));
  EXPECT_LT(glm::length(drawn.Positions()[0] - expected), 1e-5f);
  EXPECT_LT(glm::length(drawn.Normals()[0] - glm::vec3(-1, 0, 0)), 1e-5f);
}

TEST_F(SkinnedMesh, ASkinThatDoesNotFitIsRefused) {
  GameObject& body = ActiveScene().CreateObject("Body");
  auto& r = body.AddComponent<SkinnedMeshRenderer>();
  r.SetSharedMesh(std::make_shared<Mesh>(MeshBuilder::Plane(1.0f, 1.0f, 1)));
  Transform* bone = &ActiveScene().CreateObject("Bone").GetTransform();
  // Two weights are fewer than the plane has vertices, so the whole skin is refused.
  r.SetSkin({bone}, std::vector<SkinWeight>(2));
  EXPECT_FALSE(r.HasSkin());
  SkinWeight w;
  // The weight count fits this time, so the refusal comes from the bone index: with one bone, 0 is
  // the sole valid index.
  w.bones = {3, 0, 0, 0};
  w.weights = {1, 0, 0, 0};
  r.SetSkin({bone}, std::vector<SkinWeight>(r.SharedMesh()->VertexCount(), w));
  EXPECT_FALSE(r.HasSkin());
  EXPECT_TRUE(log.Contains("one weight per vertex"));
  EXPECT_TRUE(log.Contains("names bone 3 of 1"));
}

// What the vertex shader computes from DrawnSkin() for one vertex: the weighted rows.
glm::vec3 ShaderSkinned(const SkinPose& pose, const SkinWeight& w, glm::vec3 p) {
  glm::vec3 out(0.0f);
  // A bone takes three consecutive rows, so bone 1 has rows 3, 4 and 5, one for each of x, y and
  // z. The 1 appended to the point lets the fourth column add the bone's translation.
  for (size_t k = 0; k < 4; ++k)
    for (int r = 0; r < 3; ++r)
      out[r] += w.weights[k] * glm::dot(pose.rows[w.bones[k] * 3 + static_cast<size_t>(r)], glm::vec4(p, 1.0f));
  return out;
}

TEST_F(SkinnedMesh, TheGpuSkinKeepsTheDrawnVerticesAndHandsOverBonesThatGiveTheCpuResult) {
  SkinnedMeshRenderer& r = Skinned(0.25f);
  ASSERT_TRUE(r.SkinsOnGpu());
  const auto drawn = r.DrawnMesh();
  ASSERT_TRUE(drawn->HasSkinWeights()) << "the bones and weights go to the GPU with the vertices";
  const uint64_t revision = drawn->Revision();
  // Copied as a number before the bone moves, to compare with the revision after it.
  const uint64_t pose = r.DrawnSkin()->revision;
  b->SetPosition({1, 2, 0.5f});
  b->SetRotation(QuatFromEuler({20, 0, 45}));
  EXPECT_EQ(r.DrawnMesh(), drawn);
  EXPECT_EQ(drawn->Revision(), revision) << "a new pose uploads no vertices";
  const SkinPose& skin = *r.DrawnSkin();
  EXPECT_NE(skin.revision, pose) << "a new pose has a new revision";
  ASSERT_EQ(skin.BoneCount(), 2u);
  const auto baked = r.BakeMesh();
  for (size_t v = 0; v < drawn->VertexCount(); ++v) {
    // The drawn mesh still holds the rest positions, so the pose has to be applied here before
    // comparing with the baked ones.
    const glm::vec3 gpu = ShaderSkinned(skin, drawn->SkinWeights()[v], drawn->Positions()[v]);
    EXPECT_LT(glm::length(gpu - baked->Positions()[v]), 1e-5f) << "vertex " << v;
    EXPECT_TRUE(skin.bounds.Contains(baked->Positions()[v])) << "the pose's bounds hold vertex " << v;
  }
  // A copy again: skin is a reference, and comparing through it could not show a revision that
  // changed in place.
  const uint64_t still = skin.revision;
  r.DrawnMesh();
  EXPECT_EQ(r.DrawnSkin()->revision, still) << "the same pose keeps its revision";
}

// A base this renderer alone holds takes the skin weights itself; one held elsewhere too is
// left as it was, and a copy carries them.
TEST_F(SkinnedMesh, ABaseNobodyElseHoldsCarriesTheSkinInsteadOfACopy) {
  // Skinned hands its mesh over without keeping a pointer, so the renderer is the sole holder.
  SkinnedMeshRenderer& own = Skinned(0.25f);
  const auto drawn = own.DrawnMesh();
  EXPECT_EQ(drawn, own.SharedMesh());
  EXPECT_TRUE(drawn->HasSkinWeights());
  const uint64_t revision = drawn->Revision();
  b->SetPosition({1, 2, 0.5f});
  EXPECT_EQ(own.DrawnMesh(), drawn);
  EXPECT_EQ(drawn->Revision(), revision) << "a new pose uploads no vertices";
  const glm::vec3 rest = drawn->Positions()[0];
  // Bone b went from (0, 1, 0) to (1, 2, 0.5), so x moves by 1 * 0.25.
  EXPECT_NEAR(own.BakeMesh()->Positions()[0].x - rest.x, 0.25f, 1e-5f) << "the skin still follows the bones";

  GameObject& body = ActiveScene().CreateObject("Shared");
  // This local pointer is the second holder that forces the copy.
  auto shared = std::make_shared<Mesh>(MeshBuilder::Plane(1.0f, 1.0f, 1));
  auto& r = body.AddComponent<SkinnedMeshRenderer>();
  r.SetSharedMesh(shared);
  SkinWeight w;
  w.bones = {0, 0, 0, 0};
  w.weights = {1, 0, 0, 0};
  // Uses bone a from the Skinned call above; without that call it would be null.
  r.SetSkin({a}, std::vector<SkinWeight>(shared->VertexCount(), w));
  const auto copy = r.DrawnMesh();
  EXPECT_NE(copy, shared);
  EXPECT_TRUE(copy->HasSkinWeights());
  EXPECT_FALSE(shared->HasSkinWeights()) << "a mesh others hold is not changed";
}

TEST_F(SkinnedMesh, ASkinOfMoreBonesThanTheShaderTakesIsSkinnedOnTheCpu) {
  GameObject& body = ActiveScene().CreateObject("Body");
  auto& r = body.AddComponent<SkinnedMeshRenderer>();
  r.SetSharedMesh(std::make_shared<Mesh>(MeshBuilder::Plane(1.0f, 1.0f, 1)));
  std::vector<Transform*> bones;
  // The <= makes kMaxBones + 1 bones, one past the limit.
  for (size_t i = 0; i <= SkinPose::kMaxBones; ++i) bones.push_back(&ActiveScene().CreateObject("Bone").GetTransform());
  SkinWeight w;
  // The index kMaxBones names the last bone, the very one beyond what the GPU path takes.
  w.bones = {static_cast<uint16_t>(SkinPose::kMaxBones), 0, 0, 0};
  w.weights = {1, 0, 0, 0};
  r.SetSkin(bones, std::vector<SkinWeight>(r.SharedMesh()->VertexCount(), w));
  ASSERT_TRUE(r.HasSkin());
  EXPECT_FALSE(r.SkinsOnGpu());
  EXPECT_EQ(r.DrawnSkin(), nullptr);
  const glm::vec3 rest = r.SharedMesh()->Positions()[0];
  bones.back()->SetPosition({0, 3, 0});
  // On this path DrawnMesh returns vertices already posed, unlike the GPU path, where they stay at
  // rest.
  EXPECT_NEAR(r.DrawnMesh()->Positions()[0].y - rest.y, 3.0f, 1e-5f) << "the last bone moves the drawn vertices";
}

// A stage with a camera on the recording backend, and a skinned plane with a cheaper look-alike.
class SkinnedLevelOfDetail : public RenderFixture {
protected:
  // Places just the body; the bone stays at the origin, and a test that wants the skin elsewhere
  // must move the bone too.
  SkinnedMeshRenderer& Body(glm::vec3 at) {
    GameObject& body = ActiveScene().CreateObject("Body");
    body.GetTransform().SetPosition(at);
    bone = &ActiveScene().CreateObject("Bone").GetTransform();
    auto& r = body.AddComponent<SkinnedMeshRenderer>();
    r.SetSharedMesh(std::make_shared<Mesh>(MeshBuilder::Plane(1.0f, 1.0f, 4)));
    SkinWeight w;
    w.weights = {1, 0, 0, 0};
    r.SetSkin({bone}, std::vector<SkinWeight>(r.SharedMesh()->VertexCount(), w));
    // Same size as the full plane but with fewer subdivisions, and bound to the same single bone.
    lod = std::make_shared<Mesh>(MeshBuilder::Plane(1.0f, 1.0f, 1));
    r.SetLevelOfDetail(lod, std::vector<SkinWeight>(lod->VertexCount(), w), 0.3f);
    return r;
  }
  Transform* bone = nullptr;
  std::shared_ptr<Mesh> lod;
};

TEST_F(SkinnedLevelOfDetail, FarAwayAndInTheShadowMapTheCheaperMeshIsDrawnNearByTheFullOne) {
  AddCamera({0, 1, -4}, {0, 0, 0});
  ActiveScene().CreateObject("Sun").AddComponent<Light>().shadows = LightShadows::Soft;
  SkinnedMeshRenderer& r = Body({0, 0, 0});
  struct Row {
    float distance;
    bool cheaper;
  };
  // With the camera at z -4 the rows lie 2 and 12 away along z. The last row returns to the near
  // place to show that the full mesh comes back.
  for (const Row row : {Row{-2.0f, false}, Row{8.0f, true}, Row{-2.0f, false}}) {
    // The skin follows the bone, so both move.
    r.GetTransform().SetPosition({0, 0, row.distance});
    bone->SetPosition({0, 0, row.distance});
    Step();
    const RenderView& view = View();
    ASSERT_EQ(view.opaque.size(), 1u) << row.distance;
    EXPECT_EQ(view.opaque[0].mesh == r.DrawnLodMesh().get(), row.cheaper) << row.distance;
    EXPECT_EQ(view.opaque[0].skin, r.DrawnSkin()) << "both are skinned by the same bones";
    // The one caster is listed as still or as moving depending on whether it has just moved, so
    // take whichever list is filled.
    const auto& casters = view.shadowCasters.empty() ? view.movingShadowCasters : view.shadowCasters;
    ASSERT_EQ(casters.size(), 1u) << row.distance;
    EXPECT_EQ(casters[0].mesh, r.DrawnLodMesh().get()) << "shadows always take the cheaper mesh";
  }
}

TEST_F(SkinnedLevelOfDetail, AShadowLevelOfDetailIsDrawnIntoTheShadowMapAndNowhereElse) {
  AddCamera({0, 1, -4}, {0, 0, 0});
  ActiveScene().CreateObject("Sun").AddComponent<Light>().shadows = LightShadows::Soft;
  // Far enough for the view to pick the cheaper mesh, so that the view and the shadow map must
  // show different meshes.
  SkinnedMeshRenderer& r = Body({0, 0, 8});
  bone->SetPosition({0, 0, 8});
  auto shadow = std::make_shared<Mesh>(MeshBuilder::Box({1.0f, 0.1f, 1.0f}));
  SkinWeight w;
  w.weights = {1, 0, 0, 0};
  r.SetShadowLevelOfDetail(shadow, std::vector<SkinWeight>(shadow->VertexCount(), w));
  ASSERT_NE(r.DrawnShadowMesh(), nullptr);
  EXPECT_TRUE(r.DrawnShadowMesh()->HasSkinWeights());
  Step();
  const RenderView& view = View();
  ASSERT_EQ(view.opaque.size(), 1u);
  EXPECT_EQ(view.opaque[0].mesh, r.DrawnLodMesh().get()) << "far away, the view still draws the level of detail";
  const auto& casters = view.shadowCasters.empty() ? view.movingShadowCasters : view.shadowCasters;
  ASSERT_EQ(casters.size(), 1u);
  EXPECT_EQ(casters[0].mesh, r.DrawnShadowMesh().get());
  EXPECT_EQ(casters[0].skin, r.DrawnSkin());

  r.SetShadowLevelOfDetail(shadow, std::vector<SkinWeight>(2, w));
  // The refused call also drops the shadow mesh accepted earlier.
  EXPECT_EQ(r.DrawnShadowMesh(), nullptr) << "weights that do not fit are refused";
  EXPECT_TRUE(log.Contains("shadow level of detail needs one weight per vertex"));
}

TEST_F(SkinnedLevelOfDetail, ALevelOfDetailThatDoesNotFitIsRefusedAndABlendShapeShowsTheFullMesh) {
  SkinnedMeshRenderer& r = Body({0, 0, 0});
  ASSERT_NE(r.DrawnLodMesh(), nullptr);
  EXPECT_TRUE(r.DrawnLodMesh()->HasSkinWeights());
  // Body has already set a fitting level of detail; the refused call must leave none rather than
  // keep the old one.
  r.SetLevelOfDetail(lod, std::vector<SkinWeight>(1), 0.3f);
  EXPECT_EQ(r.DrawnLodMesh(), nullptr);
  EXPECT_TRUE(log.Contains("one weight per vertex"));
  SkinWeight far;
  far.bones = {5, 0, 0, 0};
  far.weights = {1, 0, 0, 0};
  r.SetLevelOfDetail(lod, std::vector<SkinWeight>(lod->VertexCount(), far), 0.3f);
  EXPECT_EQ(r.DrawnLodMesh(), nullptr);
  EXPECT_TRUE(log.Contains("names bone 5 of 1"));

  GameObject& plain = ActiveScene().CreateObject("Plain");
  auto& unskinned = plain.AddComponent<SkinnedMeshRenderer>();
  unskinned.SetSharedMesh(std::make_shared<Mesh>(MeshBuilder::Plane(1.0f, 1.0f, 1)));
  unskinned.SetLevelOfDetail(lod, std::vector<SkinWeight>(lod->VertexCount()), 0.3f);
  EXPECT_EQ(unskinned.DrawnLodMesh(), nullptr);
  EXPECT_TRUE(log.Contains("needs a skin"));

  // The cheaper mesh has no blend shapes; while one shows, the full mesh is drawn everywhere.
  SkinnedMeshRenderer& morphing = Body({2, 0, 0});
  BlendShape lift{"Lift", std::vector<glm::vec3>(morphing.SharedMesh()->VertexCount(), glm::vec3(0, 1, 0)), {}};
  morphing.SharedMesh()->AddBlendShape(std::move(lift));
  // Drawn once with the shape at rest, so the next call has to notice the new weight.
  morphing.DrawnMesh();
  morphing.SetBlendShapeWeight(0, 50.0f);
  // Weight 50 is half of the shape's offset of 1, which lifts the flat plane from y 0 to 0.5.
  EXPECT_EQ(morphing.DrawnMesh()->Positions()[0].y, 0.5f);
  EXPECT_EQ(morphing.DrawnLodMesh(), nullptr);
}

} // namespace
} // namespace tq::test
