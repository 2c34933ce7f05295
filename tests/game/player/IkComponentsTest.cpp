// The hand IK switch, carried objects, the look-at fade and the state behaviour that sets a bool.

#include "engine/animation/AnimatorController.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/ik/HandPoser.h"
#include "engine/ik/LookAtIK.h"
#include "game/player/LookAtIKHandler.h"
#include "game/player/PickUpStuff.h"
#include "game/player/StateIK.h"
#include "game/player/m_AnimatorSetBool.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace game_test {
namespace {

// Each test calls Build first, then attaches the component it examines, then Start, so that
// component is present when the level begins to run. Build also fills the pointers Switch hands
// out. Calling Switch earlier would index an empty vector.
class IkComponentsTest : public PlayerFixture {
protected:
  // The level with an "IK" child of the player holding the solver and both finger posers.
  void Build() {
    tq::Scene& scene = NewScene();
    level = &scene;
    BuildLevel(scene);
    tq::GameObject& ik = tq::Scene::CreateChild(*player, "IK");
    solver = &ik.AddComponent<tq::FullBodyBipedIK>();
    left = &ik.AddComponent<tq::HandPoser>();
    left->side = tq::HandSide::Left;
    // Both posers begin disabled, so finding one enabled later proves that the switch did it.
    left->SetEnabled(false);
    right = &ik.AddComponent<tq::HandPoser>();
    right->SetEnabled(false);
    // The order matters because Switch picks by index: 0 and 1 are the left and right grips the
    // hands reach for, 2 and 3 the left and right finger poses.
    for (const char* name : {"LeftGrip", "RightGrip", "LeftPose", "RightPose"})
      targets.push_back(&scene.CreateObject(name).GetTransform());
  }
  // Wires a StateIK on the given object to the targets and posers but leaves Body unset. The tests
  // therefore also check that the component finds the solver by itself. The listeners write to the
  // journal, which records both how often and in which order the two events fire.
  StateIK& Switch(tq::GameObject& on) {
    auto& s = on.AddComponent<StateIK>();
    s.LeftHand = targets[0];
    s.RightHand = targets[1];
    s.LeftHandPoser = left;
    s.RightHandPoser = right;
    s.LeftHandPoseTransForm = targets[2];
    s.RightHandPoseTransfrom = targets[3];
    s.IKOn.AddListener([this] { journal.push_back("on"); });
    s.IKOff.AddListener([this] { journal.push_back("off"); });
    return s;
  }
  tq::Scene* level = nullptr;
  tq::FullBodyBipedIK* solver = nullptr;
  tq::HandPoser* left = nullptr;
  tq::HandPoser* right = nullptr;
  std::vector<tq::Transform*> targets;
  std::vector<std::string> journal;
};

TEST_F(IkComponentsTest, SetIkSwitchesEffectorsAndPosersAndLeavesRotationWeightsAlone) {
  Build();
  StateIK& s = Switch(player->GetTransform().GetGameObject());
  Start();
  // 0.4 is neither of the weights the switch writes, 0 and 1, so any write to the rotation weight
  // while EffectRotation is off would show up in the check below.
  solver->leftHandEffector.rotationWeight = 0.4f;
  s.SetIk(true);
  EXPECT_EQ(s.Body.Get(), solver);
  EXPECT_EQ(solver->leftHandEffector.target.Get(), targets[0]);
  EXPECT_EQ(solver->rightHandEffector.target.Get(), targets[1]);
  EXPECT_EQ(solver->leftHandEffector.positionWeight, 1.0f);
  EXPECT_EQ(solver->rightHandEffector.positionWeight, 1.0f);
  EXPECT_TRUE(left->Enabled());
  EXPECT_EQ(left->poseRoot.Get(), targets[2]);
  EXPECT_EQ(right->poseRoot.Get(), targets[3]);
  s.SetIk(false);
  EXPECT_EQ(solver->leftHandEffector.positionWeight, 0.0f);
  EXPECT_EQ(solver->leftHandEffector.target.Get(), targets[0]) << "the target is written when switching off too";
  EXPECT_EQ(solver->leftHandEffector.rotationWeight, 0.4f) << "EffectRotation is off";
  EXPECT_FALSE(right->Enabled());
  EXPECT_EQ(right->poseRoot.Get(), nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"on", "off"}));
  // With the flag set, the same call now writes the rotation weight too; the right hand's was
  // never touched by the test, so the 1 must come from SetIk.
  s.EffectRotation = true;
  s.SetIk(true);
  EXPECT_EQ(solver->rightHandEffector.rotationWeight, 1.0f);
}

TEST_F(IkComponentsTest, WithoutAnActionTriggerEnablingSwitchesIt) {
  Build();
  tq::GameObject& tool = level->CreateObject("Tool");
  // The object is switched off before the component is added and the level starts. The first
  // enabling is then the explicit SetActive further down, and the journal holds exactly one "on"
  // and one "off".
  tool.SetActive(false);
  StateIK& s = Switch(tool);
  s.HandleFromActionTrigger = false;
  Start();
  tool.SetActive(true);
  EXPECT_EQ(solver->leftHandEffector.positionWeight, 1.0f);
  tool.SetActive(false);
  EXPECT_EQ(solver->leftHandEffector.positionWeight, 0.0f);
  EXPECT_EQ(journal, (std::vector<std::string>{"on", "off"}));
}

TEST_F(IkComponentsTest, AnEmptyStateIkOnlyFiresItsEvents) {
  Build();
  // Added directly instead of through Switch, so it has no targets and no posers. SetIk must cope
  // with those empty references, still fire IKOn and leave the solver's weight at zero.
  auto& s = player->AddComponent<StateIK>();
  s.IKOn.AddListener([this] { journal.push_back("on"); });
  Start();
  s.SetIk(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"on"}));
  EXPECT_EQ(solver->leftHandEffector.positionWeight, 0.0f);
}

TEST_F(IkComponentsTest, ACarriedObjectFollowsTheBoneOfTheCurrentPlayer) {
  Build();
  tq::GameObject& wrench = level->CreateObject("Wrench");
  auto& carried = wrench.AddComponent<PickUpStuff>();
  carried.BoneToFollow = tq::HumanBone::RightHand;
  carried.PositionOffset = {0, 0.1f, 0.05f};
  Start();
  // Following is requested before anyone has picked the wrench up. Two frames later it must still
  // lie at the origin, because there is no holder whose bone it could follow.
  carried.LerpPosition = true;
  Step(2);
  EXPECT_EQ(wrench.GetTransform().Position(), glm::vec3(0.0f)) << "not bound to anyone yet";
  // Nothing passes the player in. The call itself has to find the current player, and the checks
  // that follow confirm it stored that player's animator and transform.
  carried.PickAndDrop(true);
  EXPECT_TRUE(carried.Pick);
  EXPECT_EQ(carried.m_Animator.Get(), animator);
  EXPECT_EQ(carried.Holder.Get(), &player->GetTransform());
  Step(1);
  const glm::vec3 hand = animator->GetBoneTransform(tq::HumanBone::RightHand)->Position();
  const glm::vec3 expected = hand + glm::vec3(0, 0.1f, 0.05f); // the wrench's axes are the world's
  // The offset is about 0.11 m long (the root of 0.1² + 0.05²), over twice the 0.05 m tolerance. A
  // wrench placed on the bone without its offset would therefore fail.
  EXPECT_NEAR(glm::distance(wrench.GetTransform().Position(), expected), 0.0f, 0.05f);
}

TEST_F(IkComponentsTest, TheLookAtFadesInWithinHalfASecondWithTheCameraBehind) {
  Build();
  tq::GameObject& ik = player->GetTransform().Find("IK")->GetGameObject();
  auto& look = ik.AddComponent<tq::LookAtIK>();
  look.weight = 0.0f;
  auto& handler = ik.AddComponent<LookAtIKHandler>();
  tq::GameObject& cam = level->CreateObject("Watcher");
  handler.camera = &cam.AddComponent<tq::Camera>();
  cam.GetTransform().SetPosition({0, 1.6f, -4}); // straight behind (180 degrees)
  Start();                                       // the first frame of 0.02 s
  Step(23, 0.02f);                               // 0.48 s
  EXPECT_LT(look.weight, 1.0f);
  // Start's frame, the 23 above and these two make 26 frames, or 0.52 s, just past the half
  // second. The weight is compared exactly, so it must stop at 1 and not overshoot.
  Step(2, 0.02f);
  EXPECT_EQ(look.weight, 1.0f);
  EXPECT_TRUE(handler.look);
  cam.GetTransform().SetPosition({0, 1.6f, 4}); // in front
  // 26 frames are again 0.52 s, enough to fade from 1 all the way down to exactly 0.
  Step(26, 0.02f);
  EXPECT_EQ(look.weight, 0.0f);
  cam.GetTransform().SetPosition({4, 1.6f, 0.2f}); // beside: about 87 degrees from straight ahead
  // The weight starts from 0 here, so any rise within these 0.1 s shows that a camera at this
  // angle already counts as one to look at.
  Step(5, 0.02f);
  EXPECT_GT(look.weight, 0.0f);
}

TEST_F(IkComponentsTest, AStateBehaviourWritesItsBoolOnEnterEveryUpdateAndExit) {
  Build();
  Start();
  animator->SetBool("OnGround", false);
  // The behaviour is created on its own and its callbacks are called by hand, with no Step in
  // between, so no other component can write OnGround between two checks. The enter, update and
  // exit values alternate, which makes each stage visible as a change from the one before.
  m_AnimatorSetBool set;
  set.BoolString = "OnGround";
  set.BoolEnterValue = true;
  set.BoolUpdate = false;
  set.BoolExitValue = true;
  const tq::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
  set.OnStateEnter(*animator, state, 0);
  EXPECT_TRUE(animator->GetBool("OnGround")) << "true until the first update";
  set.OnStateUpdate(*animator, state, 0);
  EXPECT_FALSE(animator->GetBool("OnGround"));
  set.OnStateUpdate(*animator, state, 0);
  EXPECT_FALSE(animator->GetBool("OnGround"));
  set.OnStateExit(*animator, state, 0);
  EXPECT_TRUE(animator->GetBool("OnGround"));
}

TEST_F(IkComponentsTest, ControllerStatesNameTheBehaviourWithItsFields) {
  // Go is the only input: setting it moves the layer from Idle to Hold, clearing it moves back,
  // both with zero duration. The enter and exit values are not given, so the behaviour uses its
  // defaults for them.
  auto controller = tq::AnimatorController::Parse(nlohmann::json::parse(R"({
        "parameters": [ { "name": "Grab", "type": "bool" }, { "name": "Go", "type": "bool" } ],
        "layers": [ { "name": "Base", "defaultState": "Idle", "states": [
          { "name": "Idle", "clip": "Idle",
            "transitions": [ { "to": "Hold", "conditions": [ { "parameter": "Go", "mode": "if" } ], "duration": 0 } ] },
          { "name": "Hold", "clip": "Reach",
            "behaviours": [ { "type": "m_AnimatorSetBool", "BoolString": "Grab", "BoolUpdate": true } ],
            "transitions": [ { "to": "Idle", "conditions": [ { "parameter": "Go", "mode": "ifNot" } ], "duration": 0 } ] } ] } ] })"),
                                                  "test controller");
  // An assertion and not an expectation, because Value is read below and a failed parse has none
  // to give.
  ASSERT_TRUE(controller) << controller.ErrorMessage();
  Build();
  Start();
  // Replaces the "Player" controller that BuildLevel assigned, so from here on only the states
  // above drive the animator.
  animator->SetController(controller.Value());
  Step(1);
  animator->SetBool("Go", true);
  // Two frames leave room for the transition into Hold and for an update once the state is
  // playing.
  Step(2);
  EXPECT_TRUE(animator->GetBool("Grab")) << "written on every update while the state plays";
  animator->SetBool("Go", false);
  Step(2);
  EXPECT_FALSE(animator->GetBool("Grab")) << "the exit value";
}

} // namespace
} // namespace game_test
