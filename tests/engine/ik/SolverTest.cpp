/*
 * Runs the inverse kinematics components on a small rig and checks where the bones end up. Each
 * frame the animation system restores the rest pose and the IK system then bends it, so a result
 * comes from the current settings and not from earlier frames. Tests add one solver to the body,
 * set targets and weights, step the world and read bones back by name. They cover hand reaching,
 * head aiming, foot grounding and finger posing.
 */
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Avatar.h"
#include "engine/core/Transform.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/ik/GrounderIK.h"
#include "engine/ik/HandPoser.h"
#include "engine/ik/IkSystem.h"
#include "engine/ik/LookAtIK.h"
#include "tests/support/WorldFixture.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tq::test {
namespace {

// A stick figure: hips, chest, neck, head, a left arm reaching out along +x and two legs.
class IkFixture : public WorldFixture {
protected:
  // Builds the rig in rest pose from local offsets. In world space the chest is at height 1.4, the
  // head at 1.65, the left shoulder at (0.2, 1.4, 0) and the left hand at x 0.75; the distances in
  // the tests follow from these numbers.
  IkFixture() {
    world.AddSystem(animation, SystemRank::Animation);
    world.AddSystem(ik, SystemRank::Ik);
    body = &ActiveScene().CreateObject("Body");
    auto avatar = std::make_shared<Avatar>();
    Transform* hips = Add("Hips", &body->GetTransform(), {0, 1.0f, 0}, HumanBone::Hips, *avatar);
    Transform* chest = Add("Chest", hips, {0, 0.4f, 0}, HumanBone::Chest, *avatar);
    Transform* neck = Add("Neck", chest, {0, 0.15f, 0}, HumanBone::Neck, *avatar);
    Add("Head", neck, {0, 0.1f, 0}, HumanBone::Head, *avatar);
    Transform* upper = Add("UpperArmL", chest, {0.2f, 0, 0}, HumanBone::LeftUpperArm, *avatar);
    Transform* lower = Add("LowerArmL", upper, {0.3f, 0, 0}, HumanBone::LeftLowerArm, *avatar);
    Add("HandL", lower, {0.25f, 0, 0}, HumanBone::LeftHand, *avatar);
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? 0.1f : -0.1f;
      // The shin and foot are reached as base + 1 and base + 2, which relies on the enum listing
      // upper leg, lower leg and foot in that order for each side.
      const int base =
          side == 0 ? static_cast<int>(HumanBone::LeftUpperLeg) : static_cast<int>(HumanBone::RightUpperLeg);
      const std::string s = side == 0 ? "L" : "R";
      Transform* thigh = Add("Thigh" + s, hips, {x, 0, 0}, static_cast<HumanBone>(base), *avatar);
      // The knee sits 0.02 forward, so the leg is never quite straight and has a clear bending
      // direction. The foot goes back by the same amount and lands right below the hip joint, at
      // height 1.0 - 0.9 = 0.1.
      Transform* shin = Add("Shin" + s, thigh, {0, -0.45f, 0.02f}, static_cast<HumanBone>(base + 1), *avatar);
      Add("Foot" + s, shin, {0, -0.45f, -0.02f}, static_cast<HumanBone>(base + 2), *avatar);
    }
    // A controller with one empty state puts the rest pose back every frame, as animation does.
    auto& animator = body->AddComponent<Animator>();
    animator.SetAvatar(avatar);
    animator.SetController(
        AnimatorController::Parse(
            nlohmann::json::parse(R"({"layers": [{"name": "Base", "states": [{"name": "Rest"}]}]})"), "rest")
            .Value());
  }
  // The world belongs to the base class and outlives the two systems, which are members here, so
  // they must be taken out before they are destroyed. The objects go first, while both systems
  // still exist.
  ~IkFixture() override {
    world.DestroyAll();
    world.RemoveSystem(ik);
    world.RemoveSystem(animation);
  }
  // Creates a bone at a local offset and maps it in the avatar by its path below the body. The
  // path is built by walking up the parents and stops before the body itself, so the left hand
  // becomes "Hips/Chest/UpperArmL/LowerArmL/HandL".
  Transform* Add(const std::string& name, Transform* parent, glm::vec3 at, HumanBone bone, Avatar& avatar) {
    GameObject& o = ActiveScene().CreateObject(name);
    o.GetTransform().SetParent(parent, false);
    o.GetTransform().SetLocalPosition(at);
    std::string path = name;
    for (Transform* p = parent; p && p != &body->GetTransform(); p = p->Parent())
      path = p->GetGameObject().Name() + "/" + path;
    avatar.Map(bone, path);
    return &o.GetTransform();
  }
  // Searches only below the body, so objects elsewhere in the scene may reuse a bone's name. A
  // missing name is recorded as a failure, and the body is returned so that the caller still has a
  // valid reference.
  Transform& Find(const char* name) {
    std::vector<Transform*> stack{&body->GetTransform()};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      if (t->GetGameObject().Name() == name) return *t;
      for (int i = 0; i < t->ChildCount(); ++i) stack.push_back(&t->GetChild(i));
    }
    ADD_FAILURE() << "no " << name;
    return body->GetTransform();
  }
  // Makes a new object on each call; earlier targets stay in the scene until the destructor
  // destroys everything.
  Transform& Target(glm::vec3 at) {
    GameObject& o = ActiveScene().CreateObject("Target");
    o.GetTransform().SetPosition(at);
    return o.GetTransform();
  }

  AnimationSystem animation;
  IkSystem ik;
  GameObject* body = nullptr;
};

class HandEffectors : public IkFixture {};

TEST_F(HandEffectors, HandReachesReachableTargetsAtWeightOne) {
  auto& solver = body->AddComponent<FullBodyBipedIK>();
  // All four lie between 0.34 and 0.48 from the shoulder, inside the arm's full length of 0.55, so
  // the arm can reach them without help from the body.
  const glm::vec3 targets[] = {{0.5f, 1.2f, 0.3f}, {0.4f, 1.6f, 0.2f}, {0.3f, 1.0f, -0.2f}, {0.1f, 1.3f, 0.45f}};
  for (const glm::vec3& goal : targets) {
    solver.leftHandEffector.target = &Target(goal);
    solver.leftHandEffector.positionWeight = 1.0f;
    Step(1);
    EXPECT_LT(glm::length(Find("HandL").Position() - goal), 1e-3f) << goal.x << "," << goal.y << "," << goal.z;
  }
}

TEST_F(HandEffectors, ZeroWeightLeavesTheArmUntouchedAndRotationWeightTurnsTheHand) {
  // No weight is set before the first steps, so the check also depends on the effector's weights
  // starting at zero.
  auto& solver = body->AddComponent<FullBodyBipedIK>();
  const glm::vec3 before = Find("HandL").Position();
  const glm::quat elbow = Find("LowerArmL").LocalRotation();
  Transform& target = Target({0.2f, 1.0f, 0.4f});
  target.SetRotation(QuatFromEuler({0, 0, 45}));
  solver.leftHandEffector.target = &target;
  Step(2);
  // Exact comparison on purpose: solving and then blending by zero could still leave a rounding
  // error, which this would catch.
  EXPECT_EQ(Find("HandL").Position(), before);
  EXPECT_EQ(Find("LowerArmL").LocalRotation(), elbow);
  solver.leftHandEffector.rotationWeight = 1.0f;
  Step(1);
  // A quaternion and its negative describe the same rotation, so the sign of the dot product is
  // dropped before comparing with 1.
  EXPECT_NEAR(std::abs(glm::dot(Find("HandL").Rotation(), target.Rotation())), 1.0f, 1e-5f);
  EXPECT_EQ(Find("HandL").Position(), before);
}

TEST_F(HandEffectors, AnOutOfReachTargetStretchesTheArmTowardIt) {
  auto& solver = body->AddComponent<FullBodyBipedIK>();
  const glm::vec3 goal(3.0f, 1.4f, 0.0f);
  solver.leftHandEffector.target = &Target(goal);
  solver.leftHandEffector.positionWeight = 1.0f;
  Step(1);
  // Read after the step, because bending the body may have moved the shoulder from its rest
  // position.
  const glm::vec3 shoulder = Find("UpperArmL").Position();
  const glm::vec3 reach = Find("HandL").Position() - shoulder;
  // A fully stretched arm is upper plus lower arm, 0.3 + 0.25 = 0.55.
  EXPECT_NEAR(glm::length(reach), 0.55f, 1e-3f);
  EXPECT_GT(glm::dot(glm::normalize(reach), glm::normalize(goal - shoulder)), 0.9999f);
}

TEST_F(HandEffectors, TheBodyBendsToBringATargetJustOutOfArmsReachWithinReach) {
  auto& solver = body->AddComponent<FullBodyBipedIK>();
  const glm::vec3 goal(0.45f, 1.1f, 0.45f); // 0.6 m from the shoulder, the arm is 0.55 m
  solver.leftHandEffector.target = &Target(goal);
  solver.leftHandEffector.positionWeight = 1.0f;
  solver.bodyReach = 0.0f;
  Step(1);
  // The arm alone stops about 0.596 - 0.55 = 0.046 short of the goal, which leaves a margin over
  // the 0.03 tested.
  EXPECT_GT(glm::length(Find("HandL").Position() - goal), 0.03f) << "the arm alone falls short";
  EXPECT_EQ(Find("Chest").LocalRotation(), glm::quat(1, 0, 0, 0));
  // The animation puts the chest back to rest before this solve, so the bend measured below comes
  // from this frame alone.
  solver.bodyReach = 1.0f;
  Step(1);
  EXPECT_LT(glm::length(Find("HandL").Position() - goal), 1e-3f);
  EXPECT_GT(glm::angle(Find("Chest").LocalRotation()), 0.05f);
}

class LookAt : public IkFixture {
protected:
  // Angle in degrees between the head's own +z axis and a world direction. The clamp is needed
  // because rounding can push the dot product of two unit vectors just past 1, where acos returns
  // NaN.
  float FaceAngleTo(const glm::vec3& direction) {
    const glm::vec3 face = Find("Head").Rotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(face), glm::normalize(direction)), -1.0f, 1.0f)));
  }
};

TEST_F(LookAt, TurnsTheHeadToTheTargetWithinItsClampAndNotPastIt) {
  auto& look = body->AddComponent<LookAtIK>();
  look.clampAngle = 60.0f;
  const glm::vec3 head(0, 1.65f, 0);
  struct Row {
    float yawDegrees;
    float expectedTurn;
  };
  // Inside the 60 degree clamp the turn equals the yaw, whichever the side; 120 and 170 must both
  // stop at 60.
  const Row rows[] = {{30, 30}, {-45, 45}, {120, 60}, {170, 60}};
  for (const Row& row : rows) {
    const glm::vec3 dir = QuatFromEuler({0, row.yawDegrees, 0}) * glm::vec3(0, 0, 1);
    look.target = &Target(head + dir * 2.0f);
    Step(1);
    EXPECT_NEAR(FaceAngleTo({0, 0, 1}), row.expectedTurn, 0.5f) << row.yawDegrees;
    // Beyond the clamp the face can't meet the target: at 120 it stops 60 degrees short, so only
    // the inner rows are checked against the target's direction.
    if (std::abs(row.yawDegrees) <= 60.0f) {
      EXPECT_LT(FaceAngleTo(dir), 0.5f) << row.yawDegrees;
    }
  }
}

TEST_F(LookAt, SpineAndNeckShareTheTurnAndWeightZeroTouchesNothing) {
  auto& look = body->AddComponent<LookAtIK>();
  // At head height, about 76 degrees to the side: a turn large enough for the chest and neck
  // shares to be measurable.
  look.target = &Target({2.0f, 1.65f, 0.5f});
  look.weight = 0.0f;
  Step(1);
  EXPECT_EQ(Find("Chest").LocalRotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(Find("Head").LocalRotation(), glm::quat(1, 0, 0, 0));
  look.weight = 1.0f;
  Step(1);
  EXPECT_GT(glm::angle(Find("Chest").LocalRotation()), 0.05f);
  EXPECT_GT(glm::angle(Find("Neck").LocalRotation()), 0.05f);
}

class StepProbe final : public GroundProbe {
public:
  // Ground at 0.2 m for x > 0 (the left foot's side), at 0 elsewhere.
  bool CastDown(const glm::vec3& origin, float maxDistance, uint32_t, GroundHit& hit) const override {
    const float h = origin.x > 0.0f ? 0.2f : 0.0f;
    // Ground too far below is a miss and leaves hit unwritten. An origin below the ground gives a
    // negative distance, which passes, so the hit then lies above the origin.
    if (origin.y - h > maxDistance) return false;
    hit.point = {origin.x, h, origin.z};
    return true;
  }
};

class FootGrounding : public IkFixture {};

TEST_F(FootGrounding, LiftsTheFootOnAStepAndLeavesFlatGroundAlone) {
  auto& grounder = body->AddComponent<GrounderIK>();
  const glm::vec3 left = Find("FootL").Position(), right = Find("FootR").Position();
  Step(1); // no probe: flat ground at the body's height, nothing moves
  EXPECT_LT(glm::length(Find("FootL").Position() - left), 1e-5f);
  StepProbe probe;
  // The world is given the probe on this test's stack, so it has to be withdrawn before the
  // function returns. The checks in between use EXPECT, which carries on after a failure and still
  // reaches that call.
  world.Provide<GroundProbe>(probe);
  grounder.weight = 1.0f;
  Step(1);
  // The left foot keeps its rest height above whatever ground is under it: 0.1 + 0.2 = 0.3. The
  // right foot, at x -0.1, has ground at 0 and stays at 0.1.
  EXPECT_NEAR(Find("FootL").Position().y, left.y + 0.2f, 2e-3f);
  EXPECT_NEAR(Find("FootR").Position().y, right.y, 2e-3f);
  world.Withdraw<GroundProbe>();
}

class HandPosers : public IkFixture {
protected:
  // Gives the left hand an index finger and builds a pose root with the same shape.
  void SetUp() override {
    Avatar& avatar = *body->GetComponent<Animator>()->GetAvatar();
    Transform* hand = &Find("HandL");
    Transform* proximal = Add("IndexA", hand, {0, -0.05f, 0}, HumanBone::LeftIndexProximal, avatar);
    Add("IndexB", proximal, {0, -0.03f, 0}, HumanBone::LeftIndexIntermediate, avatar);
    // The finger bones were mapped after the animator had received its avatar, so it's bound again
    // to take them in.
    body->GetComponent<Animator>()->Rebind();
    // The pose root stands outside the body, so looking up "IndexA" from the body finds the hand's
    // finger and not the one posed here.
    pose = &ActiveScene().CreateObject("Grip").GetTransform();
    Transform& a = ActiveScene().CreateObject("IndexA").GetTransform();
    a.SetParent(pose, false);
    a.SetLocalRotation(QuatFromEuler({0, 0, 70}));
    Transform& b = ActiveScene().CreateObject("IndexB").GetTransform();
    b.SetParent(&a, false);
    b.SetLocalRotation(QuatFromEuler({0, 0, 40}));
  }
  Transform* pose = nullptr;
};

TEST_F(HandPosers, FingersCopyThePoseRootByWeightAndKeepTheirPoseWithoutOne) {
  auto& poser = body->AddComponent<HandPoser>();
  poser.side = HandSide::Left;
  Step(1);
  EXPECT_EQ(Find("IndexA").LocalRotation(), glm::quat(1, 0, 0, 0)) << "no pose root: untouched";
  poser.poseRoot = pose;
  Step(1);
  EXPECT_NEAR(std::abs(glm::dot(Find("IndexA").LocalRotation(), QuatFromEuler({0, 0, 70}))), 1.0f, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(Find("IndexB").LocalRotation(), QuatFromEuler({0, 0, 40}))), 1.0f, 1e-5f);
  poser.weight = 0.5f;
  Step(1);
  // Halfway from the animated rest pose to 70 degrees is 35. If the finger kept last frame's 70,
  // blending towards 70 would leave it there, so this also proves the pose is reset each frame.
  EXPECT_NEAR(glm::degrees(glm::angle(Find("IndexA").LocalRotation())), 35.0f, 0.1f);
  poser.SetEnabled(false);
  Step(1);
  EXPECT_EQ(Find("IndexA").LocalRotation(), glm::quat(1, 0, 0, 0)) << "a disabled poser leaves the animated fingers";
}

} // namespace
} // namespace tq::test
