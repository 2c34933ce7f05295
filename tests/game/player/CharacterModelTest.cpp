// The code-built characters on the shared skeleton, driven by the shipped Player controller.

#include "game/player/CharacterModel.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"
#include "engine/io/Resources.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/GameTypes.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace tq::test {
namespace {

// Builds characters from code and checks their skeleton, their three body meshes and their
// response to the Player controller. Make assembles a character while it is inactive, and
// activating it builds the body from the fields set by then. The mesh tests compare the full body
// with its distant and shadow versions through SizeDifference and BonesThatMove. The animation
// tests set controller parameters first, then step the world so that the animation system can pose
// the bones, and finally read positions through BonePosition.
class Characters : public WorldFixture {
protected:
  Characters() {
    RegisterAnimationTypes();
    // Emptied before the content root changes, so that assets cached by an earlier test are not
    // handed out here.
    Resources::ClearCache();
    Resources::SetContentRoot(std::filesystem::path(TORQWAY_SOURCE_DIR) / "content");
    world.AddSystem(animation, SystemRank::Animation);
  }
  ~Characters() override {
    // The animation system is a member of this class and is destroyed before the world in the base
    // fixture. The objects go first, then the system is taken out, so the world is not left
    // pointing at a dead system.
    world.DestroyAll();
    world.RemoveSystem(animation);
    Resources::ClearCache();
  }
  // A character with the Player controller; `look` sets its fields before it is built.
  GameObject& Make(const std::string& name, void (*look)(CharacterModel&) = nullptr) {
    GameObject& o = ActiveScene().CreateObject(name);
    // Held inactive while components are added; otherwise the model could be built before look has
    // changed its fields.
    o.SetActive(false);
    auto& animator = o.AddComponent<Animator>();
    animator.SetController(Resources::Load<AnimatorController>("Player"));
    auto& model = o.AddComponent<CharacterModel>();
    if (look) look(model);
    o.SetActive(true);
    return o;
  }
  // The mechanic's body renderer (curly hair, the most parts); nullptr if it was not built.
  SkinnedMeshRenderer* MechanicBody() {
    return Make("Mechanic", [](CharacterModel& m) { m.Hair = HairStyle::Curly; })
        .GetComponentInChildren<SkinnedMeshRenderer>();
  }
  // How far apart two meshes' bounding boxes are, metres (corner to corner, both corners).
  static float SizeDifference(const Mesh& a, const Mesh& b) {
    // The two corner distances are added: a box 1 cm higher at the top and 1 cm lower at the
    // bottom gives 0.02, which already fails a limit of less than 0.02.
    const Bounds x = a.ComputeBounds(), y = b.ComputeBounds();
    return glm::length(x.min - y.min) + glm::length(x.max - y.max);
  }
  // Per bone, whether any vertex of `mesh` follows it.
  static std::vector<bool> BonesThatMove(const Mesh& mesh) {
    std::vector<bool> moved(kHumanBoneCount, false);
    // A vertex has four bone slots. A slot with weight 0 is skipped, because its bone index has no
    // pull on the vertex and would mark a bone that moves nothing.
    for (const SkinWeight& w : mesh.SkinWeights())
      for (size_t k = 0; k < 4; ++k)
        if (w.weights[k] > 0.0f) moved[w.bones[k]] = true;
    return moved;
  }
  static glm::vec3 BonePosition(GameObject& o, HumanBone bone) {
    return o.GetComponent<Animator>()->GetBoneTransform(bone)->Position();
  }
  AnimationSystem animation;
};

TEST_F(Characters, EveryHumanoidBoneIsMappedAndSkinned) {
  GameObject& c = Make("Mechanic");
  Animator& a = *c.GetComponent<Animator>();
  for (int b = 0; b < kHumanBoneCount; ++b)
    EXPECT_NE(a.GetBoneTransform(static_cast<HumanBone>(b)), nullptr) << HumanBoneName(static_cast<HumanBone>(b));
  auto* body = c.GetComponentInChildren<SkinnedMeshRenderer>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->HasSkin());
  // The skin has to list the whole humanoid set, because BonesThatMove uses the bone numbers in
  // the weights as indices into a list of that length.
  EXPECT_EQ(body->BoneCount(), static_cast<size_t>(kHumanBoneCount));
  EXPECT_GT(body->SharedMesh()->TriangleCount(), 3000u);
}

// The distant body is the same person with fewer facets: as tall and wide, every finger still
// there and following its bone, in well under the triangles.
TEST_F(Characters, TheDistantBodyIsTheSamePersonWithFewerTriangles) {
  SkinnedMeshRenderer* body = MechanicBody();
  ASSERT_NE(body, nullptr);
  const auto distant = body->DrawnLodMesh();
  ASSERT_NE(distant, nullptr);
  EXPECT_FLOAT_EQ(body->LodScreenHeight(), CharacterModel::kDistantBelow);
  const Mesh& full = *body->SharedMesh();
  // The multiplication comes first in this integer arithmetic: 4001 triangles give 12003 / 4 =
  // 3000, while 3 / 4 on its own would be 0.
  EXPECT_LT(distant->TriangleCount(), full.TriangleCount() * 3 / 4);
  EXPECT_LT(SizeDifference(full, *distant), 0.02f) << "the same size, within 2 cm";
  const std::vector<bool> moved = BonesThatMove(*distant);
  // Starts at the left thumb and runs to the end of the enum, so it relies on the finger bones
  // being the last values of HumanBone.
  for (int f = static_cast<int>(HumanBone::LeftThumbProximal); f < kHumanBoneCount; ++f)
    EXPECT_TRUE(moved[static_cast<size_t>(f)]) << HumanBoneName(static_cast<HumanBone>(f));
}

// The shadow body keeps the outline a shadow shows (head, arms, legs, as tall and wide) and drops
// what no shadow texel keeps: fingers and the face.
TEST_F(Characters, TheShadowBodyKeepsTheOutlineInAFractionOfTheTriangles) {
  SkinnedMeshRenderer* body = MechanicBody();
  ASSERT_NE(body, nullptr);
  const auto shadow = body->DrawnShadowMesh();
  ASSERT_NE(shadow, nullptr);
  const Mesh& full = *body->SharedMesh();
  EXPECT_LT(shadow->TriangleCount(), full.TriangleCount() / 3);
  EXPECT_LT(SizeDifference(full, *shadow), 0.05f) << "the same size, within 5 cm";
  const std::vector<bool> moved = BonesThatMove(*shadow);
  // A sample from head, arms and legs is enough to show that the simplified mesh still follows the
  // skeleton; a limb with no weighted vertex would cast a stiff shadow or none.
  for (HumanBone b :
       {HumanBone::Head, HumanBone::LeftHand, HumanBone::RightLowerArm, HumanBone::LeftFoot, HumanBone::RightLowerLeg})
    EXPECT_TRUE(moved[static_cast<size_t>(b)]) << HumanBoneName(b);
  EXPECT_FALSE(moved[static_cast<size_t>(HumanBone::LeftIndexDistal)]) << "no fingers in the shadow body";
}

TEST_F(Characters, TheShippedHumanoidAvatarNamesTheBonesTheModelBuilds) {
  GameObject& c = Make("Anyone");
  auto shipped = Resources::Load<Avatar>("Humanoid");
  ASSERT_NE(shipped, nullptr);
  const Avatar& built = *c.GetComponent<CharacterModel>()->ModelAvatar();
  // The paths must match as text, since a bone is looked up by its path below the character. A
  // renamed joint in the builder shows up here as a mismatch with the shipped asset.
  for (int b = 0; b < kHumanBoneCount; ++b)
    EXPECT_EQ(shipped->PathOf(static_cast<HumanBone>(b)), built.PathOf(static_cast<HumanBone>(b)))
        << HumanBoneName(static_cast<HumanBone>(b));
}

TEST_F(Characters, LooksChangeTheBodyAndHeightScalesTheSkeleton) {
  GameObject& plain = Make("Plain");
  GameObject& tall = Make("Tall", [](CharacterModel& m) {
    m.Height = 1.95f;
    m.Cap = true;
    m.Beard = true;
    m.Hair = HairStyle::Long;
  });
  const Mesh& a = *plain.GetComponentInChildren<SkinnedMeshRenderer>()->SharedMesh();
  const Mesh& b = *tall.GetComponentInChildren<SkinnedMeshRenderer>()->SharedMesh();
  EXPECT_NE(a.VertexCount(), b.VertexCount()) << "cap, beard and long hair add parts";
  // Both ratios should be 1.95 / 1.75, about 1.114, with 1.75 as the height of the plain model.
  // The mesh bounds also take in the cap and hair, so they get a wider tolerance than the head
  // bone.
  EXPECT_NEAR(b.ComputeBounds().max.y / a.ComputeBounds().max.y, 1.95f / 1.75f, 0.03f);
  EXPECT_NEAR(BonePosition(tall, HumanBone::Head).y / BonePosition(plain, HumanBone::Head).y, 1.95f / 1.75f, 1e-3f);
}

TEST_F(Characters, OneClipRaisesTheHandOfModelsOfDifferentSizes) {
  GameObject& small = Make("Small", [](CharacterModel& m) {
    m.Height = 1.55f;
    m.Build = 0.85f;
  });
  GameObject& big = Make("Big", [](CharacterModel& m) {
    m.Height = 1.92f;
    m.Build = 1.3f;
  });
  for (GameObject* c : {&small, &big}) {
    c->GetComponent<Animator>()->CrossFadeInFixedTime("Wave", 0.1f);
    // The flag keeps the state playing; without it the controller would return to Grounded, as the
    // next test shows.
    c->GetComponent<Animator>()->SetBool("Action", true);
  }
  // 30 steps of 0.02 s make 0.6 s, well past the 0.1 s fade, so the pose is read from the clip and
  // not from the blend.
  Step(30, 0.02f);
  for (GameObject* c : {&small, &big}) {
    EXPECT_GT(BonePosition(*c, HumanBone::RightHand).y, BonePosition(*c, HumanBone::Head).y) << c->Name();
    // The left hand must stay low, which shows that the clip lifts one arm and does not merely
    // distort the pose on unusual proportions.
    EXPECT_LT(BonePosition(*c, HumanBone::LeftHand).y, BonePosition(*c, HumanBone::Hips).y) << c->Name();
  }
}

TEST_F(Characters, ActionsLeaveForGroundedWhenActionTurnsFalse) {
  GameObject& c = Make("Boss");
  Animator& a = *c.GetComponent<Animator>();
  Step(2);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
  // One Animator goes through the whole list, so each action begins from the Grounded state that
  // the previous round has just confirmed.
  for (const char* action : {"Kneel", "Reach", "Pour", "Pull", "PushButton", "Talk", "Point", "Wave", "SitInCar"}) {
    a.CrossFadeInFixedTime(action, 0.1f);
    a.SetBool("Action", true);
    // 0.2 s covers the 0.1 s fade into the action; the 0.4 s further down leaves time for the
    // transition back.
    Step(10, 0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName(action)) << action;
    a.SetBool("Action", false);
    Step(20, 0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Grounded")) << action;
  }
}

TEST_F(Characters, WalkingForwardTravelsByRootMotionAndGoingAirborneBlendsTheJump) {
  GameObject& c = Make("Walker");
  Animator& a = *c.GetComponent<Animator>();
  // Needed for the character to travel at all: with root motion off the walk would play on the
  // spot and z would stay near 0.
  a.applyRootMotion = true;
  a.SetFloat("Forward", 0.5f);
  Step(50, 0.02f); // one second of walking
  // Half of Forward is a walk of about 1.4 m/s, so one second should cover 1.4 m, give or take 15
  // cm.
  EXPECT_NEAR(c.GetTransform().Position().z, 1.4f, 0.15f);
  a.SetBool("OnGround", false);
  // JumpHeight selects the pose inside the airborne blend; the positive value here stands for the
  // way up, which is why the arms are expected above the head.
  a.SetFloat("JumpHeight", 1.0f);
  Step(10, 0.02f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Airborne"));
  EXPECT_GT(BonePosition(c, HumanBone::RightHand).y, BonePosition(c, HumanBone::Head).y) << "arms up on the way up";
}

} // namespace
} // namespace tq::test
