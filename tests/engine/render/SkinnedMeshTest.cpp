#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/WorldFixture.h"

namespace tq::test {
namespace {

// A 1 m plane at the origin whose vertices follow two bones, 0 and 1, by the given weights.
class SkinnedMesh : public WorldFixture {
protected:
  SkinnedMeshRenderer& Skinned(float weightOfB) {
    GameObject& body = ActiveScene().CreateObject("Body");
    a = &ActiveScene().CreateObject("BoneA").GetTransform();
    b = &ActiveScene().CreateObject("BoneB").GetTransform();
    b->SetPosition({0, 1, 0});
    auto& r = body.AddComponent<SkinnedMeshRenderer>();
    r.SetSharedMesh(std::make_shared<Mesh>(MeshBuilder::Plane(1.0f, 1.0f, 1)));
    SkinWeight w;
    w.bones = {0, 1, 0, 0};
    w.weights = {1.0f - weightOfB, weightOfB, 0, 0};
    r.SetSkin({a, b}, std::vector<SkinWeight>(r.SharedMesh()->VertexCount(), w));
    return r;
  }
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
    b->SetPosition(b->Position() + glm::vec3(2, 0, 0));
    EXPECT_NEAR(r.BakeMesh()->Positions()[0].x - before.x, row.expectedX, 1e-5f) << row.weightOfB;
  }
}

TEST_F(SkinnedMesh, RotatingABoneTurnsItsVerticesAndNormalsAboutIt) {
  SkinnedMeshRenderer& r = Skinned(1.0f);
  b->SetRotation(QuatFromEuler({0, 0, 90})); // about the bone at (0, 1, 0)
  const Mesh& drawn = *r.BakeMesh();
  const glm::vec3 rest = r.SharedMesh()->Positions()[0];
  const glm::vec3 expected = glm::vec3(0, 1, 0) + QuatFromEuler({0, 0, 90}) * (rest - glm::vec3(0, 1, 0));
  EXPECT_LT(glm::length(drawn.Positions()[0] - expected), 1e-5f);
  EXPECT_LT(glm::length(drawn.Normals()[0] - glm::vec3(-1, 0, 0)), 1e-5f);
}

TEST_F(SkinnedMesh, ASkinThatDoesNotFitIsRefused) {
  GameObject& body = ActiveScene().CreateObject("Body");
  auto& r = body.AddComponent<SkinnedMeshRenderer>();
  r.SetSharedMesh(std::make_shared<Mesh>(MeshBuilder::Plane(1.0f, 1.0f, 1)));
  Transform* bone = &ActiveScene().CreateObject("Bone").GetTransform();
  r.SetSkin({bone}, std::vector<SkinWeight>(2));
  EXPECT_FALSE(r.HasSkin());
  SkinWeight w;
  w.bones = {3, 0, 0, 0};
  w.weights = {1, 0, 0, 0};
  r.SetSkin({bone}, std::vector<SkinWeight>(r.SharedMesh()->VertexCount(), w));
  EXPECT_FALSE(r.HasSkin());
  EXPECT_TRUE(log.Contains("one weight per vertex"));
  EXPECT_TRUE(log.Contains("names bone 3 of 1"));
}

} // namespace
} // namespace tq::test
