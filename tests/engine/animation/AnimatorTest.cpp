/*
 * Exercises the Animator with small controllers and clips written as JSON, from parameters and
 * cross-fades to root motion, avatars, blend trees and clip events. Many tests build a rig with a
 * child Box, advance it by calling Evaluate with a chosen time step and read the result as the
 * Box's x, because hold clips pin x to a known number. The tests on enabling step the whole world
 * instead, so that the animation system does the evaluating. The fixture clears the clip cache
 * around each test, so a test or its SetUp must add the clips its controller names.
 */
#include "engine/animation/StateBehaviourRegistry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/animation/AnimationFixture.h"

#include <cmath>

namespace tq::test {
namespace {

// --- Parameters ------------------------------------------------------------------------------

class Damping : public AnimationFixture {};

TEST_F(Damping, FollowsACriticallyDampedSpringTowardItsTarget) {
  Animator& a = Rig(Controller(R"({"parameters": [{"name": "Forward", "type": "float"}],
                                   "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})"));
  // x(t) = target * (1 - (1 + w t) e^(-w t)) with w = 2 / dampTime.
  struct Row {
    int frames;
    float expected;
  };
  // With dampTime 0.1, w is 20, and at 0.01 s a frame the rows stand at t = 0.05, 0.1 and 0.5.
  // That makes w t equal 1, 2 and 10, and the expected values about 0.264, 0.594 and 0.9995.
  const Row rows[] = {
      {5, 1.0f - 2.0f * std::exp(-1.0f)}, {10, 1.0f - 3.0f * std::exp(-2.0f)}, {50, 1.0f - 11.0f * std::exp(-10.0f)}};
  // Carried over from row to row, so the same spring runs on to 5, 10 and then 50 frames instead
  // of starting again.
  int done = 0;
  for (const Row& row : rows) {
    for (; done < row.frames; ++done) a.SetFloat("Forward", 1.0f, 0.1f, 0.01f);
    EXPECT_NEAR(a.GetFloat("Forward"), row.expected, 0.01f) << "after " << row.frames << " frames";
  }
}

TEST_F(Damping, ZeroDampTimeSetsAtOnceAndZeroFrameTimeHolds) {
  Animator& a = Rig(Controller(R"({"parameters": [{"name": "Turn", "type": "float"}],
                                   "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})"));
  a.SetFloat("Turn", 0.7f, 0.0f, 0.02f);
  EXPECT_FLOAT_EQ(a.GetFloat("Turn"), 0.7f);
  // No time passes in this call, so the value must stay at 0.7 although the new target is 0 and
  // damping is on.
  a.SetFloat("Turn", 0.0f, 0.1f, 0.0f);
  EXPECT_FLOAT_EQ(a.GetFloat("Turn"), 0.7f);
}

TEST_F(Damping, WrongTypesAndMissingNamesWarnAndChangeNothing) {
  Animator& a = Rig(Controller(R"({"parameters": [{"name": "Action", "type": "bool"}],
                                   "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})"));
  // A float written to a bool parameter must be refused, not converted; a conversion would turn
  // Action true and fail the check below.
  a.SetFloat("Action", 1.0f);
  a.SetBool("Missing", true);
  EXPECT_FALSE(a.GetBool("Action"));
  EXPECT_TRUE(log.Contains("parameter \"Action\" has another type"));
  EXPECT_TRUE(log.Contains("no parameter \"Missing\""));
}

// --- Cross-fades and transitions ---------------------------------------------------------------

class CrossFades : public AnimationFixture {
protected:
  // A holds x = 0 and B holds x = 1, so during a fade from A to B the Box's x is simply B's
  // weight.
  void SetUp() override {
    AddHoldClip("A", "Box", 0.0f);
    AddHoldClip("B", "Box", 1.0f);
  }
  // Go leads from A to B through a 0.4 s fade, while Kick, or Speed above 0.5, switches with no
  // fade. B goes back to A by itself once half of its 1 s clip has played, so a test that expects
  // to stay in B must stop before that.
  const char* kTwoStates = R"({"parameters": [{"name": "Go", "type": "bool"}, {"name": "Kick", "type": "trigger"},
                                              {"name": "Speed", "type": "float"}],
    "layers": [{"name": "Base", "states": [
      {"name": "A", "clip": "A", "transitions": [
         {"to": "B", "conditions": [{"parameter": "Go", "mode": "if"}], "duration": 0.4, "fixedDuration": true},
         {"to": "B", "conditions": [{"parameter": "Kick", "mode": "if"}], "duration": 0},
         {"to": "B", "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.5}], "duration": 0}]},
      {"name": "B", "clip": "B", "transitions": [{"to": "A", "exitTime": 0.5, "duration": 0}]}]}]})";
};

TEST_F(CrossFades, WeightsRiseLinearlyOverAFixedDuration) {
  Animator& a = Rig(Controller(kTwoStates));
  a.Evaluate(0.1f);
  a.CrossFadeInFixedTime("B", 0.4f);
  // Each 0.1 s step is a quarter of the 0.4 s fade, giving 0.25, 0.5 and 0.75. During these frames
  // B is still the next state; it becomes the current one on the fourth step, after the loop.
  for (int frame = 1; frame <= 3; ++frame) {
    a.Evaluate(0.1f);
    EXPECT_NEAR(BoxX(a), 0.25f * frame, 1e-4f) << "frame " << frame;
    EXPECT_NEAR(a.GetAnimatorTransitionInfo(0).normalizedTime, 0.25f * frame, 1e-4f);
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("B"));
  }
  a.Evaluate(0.1f);
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_FLOAT_EQ(BoxX(a), 1.0f);
}

TEST_F(CrossFades, NormalisedDurationIsAShareOfTheSourceLength) {
  AddHoldClip("Long", "Box", 0.0f, 2.0f);
  Animator& a = Rig(Controller(
      R"({"layers": [{"name": "Base", "states": [{"name": "L", "clip": "Long"}, {"name": "B", "clip": "B"}]}]})"));
  a.Evaluate(0.1f);
  a.CrossFade("B", 0.25f); // a quarter of 2 s
  // The fade lasts 0.25 * 2 s = 0.5 s, so this step lands in its middle. Measured by B's 1 s
  // length it would last 0.25 s and already be over, with x at 1.
  a.Evaluate(0.25f);
  EXPECT_NEAR(BoxX(a), 0.5f, 1e-4f);
  EXPECT_NEAR(a.GetAnimatorTransitionInfo(0).duration, 0.5f, 1e-5f);
}

TEST_F(CrossFades, TransitionsFollowTheirConditions) {
  struct Row {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(Animator&);
    // True when the condition starts the timed fade, so B shows up as the next state; false when
    // the duration is 0 and B is already current after the same evaluation.
    bool fades;
  };
  const Row rows[] = {
      {"bool", [](Animator& a) { a.SetBool("Go", true); }, true},
      {"trigger", [](Animator& a) { a.SetTrigger("Kick"); }, false},
      {"float above threshold", [](Animator& a) { a.SetFloat("Speed", 0.6f); }, false},
  };
  for (const Row& row : rows) {
    // A new rig for each row keeps a parameter set by one row from opening a transition in the
    // next.
    Animator& a = Rig(Controller(kTwoStates), row.what);
    a.Evaluate(0.05f);
    // Two evaluations with no parameter set show that A is not left without a condition being met.
    a.Evaluate(0.05f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("A")) << row.what;
    row.set(a);
    a.Evaluate(0.05f);
    if (row.fades)
      EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("B")) << row.what;
    else
      EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("B")) << row.what;
  }
}

TEST_F(CrossFades, AFloatAtTheThresholdAndAUsedTriggerLetNothingThrough) {
  Animator& a = Rig(Controller(kTwoStates));
  // Equal to the threshold; the mode is "greater", so this must not open the transition.
  a.SetFloat("Speed", 0.5f);
  a.Evaluate(0.05f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("A"));
  a.SetTrigger("Kick");
  a.Evaluate(0.05f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("B"));
  // Back in A without setting Kick again: if the trigger were still set, the evaluations below
  // would move the rig to B once more.
  a.Play("A");
  a.Evaluate(0.05f);
  a.Evaluate(0.05f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("A")) << "the trigger was used up by the first transition";
}

TEST_F(CrossFades, ExitTimeWaitsForTheStatesNormalisedTime) {
  Animator& a = Rig(Controller(kTwoStates));
  a.Play("B");
  // A step of zero length brings the rig into B without using up time, so the 0.3 s below is
  // counted from the start of the clip.
  a.Evaluate(0.0f);
  a.Evaluate(0.3f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-5f);
  // Goes from 0.3 to 0.6 of a 1 s clip. The transition has no duration, so A is current by the end
  // of this same call.
  a.Evaluate(0.3f); // crosses 0.5
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("A"));
}

TEST_F(CrossFades, PlayStartsAtTheGivenNormalisedTime) {
  Animator& a = Rig(Controller(kTwoStates));
  a.Play("B", 0, 0.25f);
  // Evaluating with no time passing leaves the start time as given, which allows the exact
  // comparison below.
  a.Evaluate(0.0f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  a.Play("Nowhere");
  EXPECT_TRUE(log.Contains("no state \"Nowhere\""));
}

// --- Clip list ---------------------------------------------------------------------------------

class ClipList : public AnimationFixture {};

// The list follows the uses of clips, not the distinct clips: two plain states give Idle and
// Screw, and the blend tree's children give both again. Code that searches the list by name must
// expect duplicates.
TEST_F(ClipList, ListsEveryClipInOrderWithItsLength) {
  AddHoldClip("Idle", "Box", 0.0f, 1.5f);
  AddHoldClip("Screw", "Box", 0.0f, 0.75f);
  Animator& a =
      Rig(Controller(R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"name": "Base", "states": [
      {"name": "Idle", "clip": "Idle"}, {"name": "Turn", "clip": "Screw"},
      {"name": "Move", "blendTree": {"type": "1d", "parameter": "F", "children": [{"clip": "Idle", "threshold": 0}, {"clip": "Screw", "threshold": 1}]}}]}]})"));
  const auto& clips = a.AnimationClips();
  // Ends the test on a wrong count, because the loop below runs to clips.size() while indexing an
  // array of four.
  ASSERT_EQ(clips.size(), 4u);
  const std::pair<const char*, float> expected[] = {{"Idle", 1.5f}, {"Screw", 0.75f}, {"Idle", 1.5f}, {"Screw", 0.75f}};
  for (size_t i = 0; i < clips.size(); ++i) {
    EXPECT_EQ(clips[i]->name, expected[i].first);
    EXPECT_FLOAT_EQ(clips[i]->length, expected[i].second);
  }
}

// --- Root motion ---------------------------------------------------------------------------------

class Taker : public Behaviour {
public:
  // One entry for each callback, so the size also tells how often root motion was handed over.
  std::vector<glm::vec3> deltas;
  void OnAnimatorMove() override { deltas.push_back(GetGameObject().GetComponent<Animator>()->DeltaPosition()); }
};

class RootMotion : public AnimationFixture {
protected:
  // The root curve travels 1.2 along z in each 1 s loop, which is 0.3 for every 0.25 s step used
  // by the tests.
  void SetUp() override {
    AddClip("Walk",
            R"({"length": 1, "loop": true, "curves": [{"root": true, "property": "position", "interpolation": "linear",
                        "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": 1, "value": [0, 0, 1.2]}]}]})");
  }
  const char* kWalk = R"({"layers": [{"name": "Base", "states": [{"name": "Walk", "clip": "Walk"}]}]})";
};

TEST_F(RootMotion, MovesTheObjectByTheClipsTravelAcrossLoops) {
  Animator& a = Rig(Controller(kWalk));
  a.applyRootMotion = true;
  a.GetTransform().SetEulerAngles({0, 90, 0});   // facing +x
  for (int i = 0; i < 6; ++i) a.Evaluate(0.25f); // one and a half loops
  // 1.5 loops of 1.2 make 1.8, along x because of the turn. If the jump back to the first key at
  // the loop's end were counted as movement, the result would be 0.6.
  EXPECT_NEAR(a.GetTransform().Position().x, 1.8f, 1e-4f);
  EXPECT_NEAR(a.GetTransform().Position().z, 0.0f, 1e-4f);
}

TEST_F(RootMotion, IsHandedToTheRootMotionCallbackInsteadOfApplied) {
  Animator& a = Rig(Controller(kWalk));
  a.applyRootMotion = true;
  auto& taker = a.GetGameObject().AddComponent<Taker>();
  for (int i = 0; i < 5; ++i) a.Evaluate(0.25f);
  ASSERT_EQ(taker.deltas.size(), 5u);
  // The fifth step starts the second loop and must report the same 0.3, not the drop of 0.9
  // between the raw curve values 1.2 and 0.3.
  for (const glm::vec3& d : taker.deltas) EXPECT_NEAR(d.z, 0.3f, 1e-4f);
  // Root motion is switched on, yet the object has not moved: a behaviour that takes the callback
  // is responsible for applying the delta itself.
  EXPECT_EQ(a.GetTransform().Position(), glm::vec3(0.0f));
}

// applyRootMotion keeps its default here, so a full loop with 1.2 of travel must leave the object
// at the origin.
TEST_F(RootMotion, OffPlaysInPlace) {
  Animator& a = Rig(Controller(kWalk));
  for (int i = 0; i < 4; ++i) a.Evaluate(0.25f);
  EXPECT_EQ(a.GetTransform().Position(), glm::vec3(0.0f));
}

// --- State behaviours ------------------------------------------------------------------------------

std::vector<std::string>* g_journal = nullptr;

// Writes its callbacks to the journal as label, callback and layer, for example "A.Enter@0". The
// instances are made from the controller's JSON and not by the test, so they reach the running
// test's journal through the global pointer.
class Recorder : public StateMachineBehaviour {
public:
  std::string label;
  void OnStateEnter(Animator&, const AnimatorStateInfo&, int layer) override { Note("Enter", layer); }
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int layer) override { Note("Update", layer); }
  void OnStateExit(Animator&, const AnimatorStateInfo&, int layer) override { Note("Exit", layer); }

private:
  void Note(const char* what, int layer) {
    if (g_journal) g_journal->push_back(label + "." + what + "@" + std::to_string(layer));
  }
};

class StateBehaviours : public AnimationFixture {
protected:
  void SetUp() override {
    // The name given here is what "type" refers to in the controllers' JSON, and label is filled
    // from the key of the same name.
    StateBehaviourRegistry::Register<Recorder>("Recorder").Field("label", &Recorder::label);
    AddHoldClip("A", "Box", 0.0f);
    AddHoldClip("B", "Box", 1.0f);
    g_journal = &journal;
  }
  // The journal is destroyed before the base fixture's destructor takes down the world, so the
  // pointer is cleared first; a callback arriving during that teardown then writes nothing.
  void TearDown() override { g_journal = nullptr; }
  std::vector<std::string> journal;
};

TEST_F(StateBehaviours, CallbacksRunInOrderAcrossATransition) {
  Animator& a =
      Rig(Controller(R"({"parameters": [{"name": "Go", "type": "trigger"}], "layers": [{"name": "Base", "states": [
      {"name": "A", "clip": "A", "behaviours": [{"type": "Recorder", "label": "A"}],
       "transitions": [{"to": "B", "conditions": [{"parameter": "Go", "mode": "if"}], "duration": 0.1, "fixedDuration": true}]},
      {"name": "B", "clip": "B", "behaviours": [{"type": "Recorder", "label": "B"}]}]}]})"));
  a.Evaluate(0.1f);
  a.Evaluate(0.1f);
  a.SetTrigger("Go");
  a.Evaluate(0.1f); // the fade starts
  a.Evaluate(0.1f); // the fade ends
  a.Evaluate(0.1f);
  // Entering a state brings no update in the same evaluation. B is entered when the fade starts,
  // but A goes on receiving the updates until its exit at the end of the fade, and only then do
  // B's begin.
  const std::vector<std::string> expected = {"A.Enter@0", "A.Update@0", "B.Enter@0", "A.Update@0",
                                             "A.Exit@0",  "B.Update@0", "B.Update@0"};
  EXPECT_EQ(journal, expected);
}

// Two rigs share one controller object. Each must enter the state for itself and carry the label
// from the JSON, so the journal holds the same entry twice.
TEST_F(StateBehaviours, EachControllerGetsItsOwnInstancesWithTheirFields) {
  auto controller = Controller(
      R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "A", "behaviours": [{"type": "Recorder", "label": "X"}]}]}]})");
  Rig(controller, "One").Evaluate(0.1f);
  Rig(controller, "Two").Evaluate(0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"X.Enter@0", "X.Enter@0"}));
}

// --- Avatars ---------------------------------------------------------------------------------------

class Avatars : public AnimationFixture {
protected:
  // Builds root/a/b/c and returns the root; `rest` is the last bone's rest rotation.
  GameObject& Model(const std::string& name, const std::vector<std::string>& chain, glm::quat rest) {
    GameObject& root = ActiveScene().CreateObject(name);
    // Moves down the chain as links are added, so after the loop it is the last bone, the one that
    // gets the rest rotation. An empty chain would leave it at the root.
    Transform* parent = &root.GetTransform();
    for (const auto& link : chain) {
      GameObject& o = ActiveScene().CreateObject(link);
      o.GetTransform().SetParent(parent, false);
      parent = &o.GetTransform();
    }
    parent->SetLocalRotation(rest);
    return root;
  }
};

TEST_F(Avatars, OneClipMovesTheMappedBonesOfTwoDifferentModels) {
  AddClip("Raise",
          R"({"length": 1, "curves": [{"bone": "LeftUpperArm", "property": "rotation", "interpolation": "stepped",
                       "keys": [{"t": 0, "euler": [0, 0, 90]}]}]})");
  auto controller = Controller(R"({"layers": [{"name": "Base", "states": [{"name": "Raise", "clip": "Raise"}]}]})");
  const glm::quat restOne(1, 0, 0, 0);
  // A rest rotation other than identity is what shows that the clip's turn is added to the rest
  // pose; with restOne alone, replacing the rotation would give the same result.
  const glm::quat restTwo = QuatFromEuler({0, 30, 0});
  GameObject& one = Model("One", {"Pelvis", "ArmL"}, restOne);
  GameObject& two = Model("Two", {"Skeleton", "Hips", "UpperArm_L"}, restTwo);
  auto avatarOne = std::make_shared<Avatar>();
  avatarOne->Map(HumanBone::Hips, "Pelvis");
  avatarOne->Map(HumanBone::LeftUpperArm, "Pelvis/ArmL");
  auto avatarTwo = std::make_shared<Avatar>();
  avatarTwo->Map(HumanBone::Hips, "Skeleton/Hips");
  avatarTwo->Map(HumanBone::LeftUpperArm, "Skeleton/Hips/UpperArm_L");
  for (auto [model, avatar] : {std::pair{&one, avatarOne}, std::pair{&two, avatarTwo}}) {
    auto& a = model->AddComponent<Animator>();
    a.SetController(controller);
    a.SetAvatar(avatar);
    a.Evaluate(0.1f);
  }
  const glm::quat raise = QuatFromEuler({0, 0, 90});
  const glm::quat gotOne = one.GetTransform().Find("Pelvis/ArmL")->LocalRotation();
  const glm::quat gotTwo = two.GetTransform().Find("Skeleton/Hips/UpperArm_L")->LocalRotation();
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1. With rest on the left, the raise is made in the axes of the bone at rest.
  EXPECT_NEAR(std::abs(glm::dot(gotOne, restOne * raise)), 1.0f, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(gotTwo, restTwo * raise)), 1.0f, 1e-5f);
}

// --- Enabling --------------------------------------------------------------------------------------

class Enabling : public AnimationFixture {};

TEST_F(Enabling, ADisabledControllerFreezesItsPose) {
  AddClip("Slide",
          R"({"length": 2, "loop": false, "curves": [{"path": "Box", "property": "position", "interpolation": "linear",
                       "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": 2, "value": [2, 0, 0]}]}]})");
  Animator& a = Rig(Controller(R"({"layers": [{"name": "Base", "states": [{"name": "Slide", "clip": "Slide"}]}]})"));
  Step(25, 0.02f); // 0.5 s
  const float frozen = BoxX(a);
  // The clip moves one unit per second, so 25 frames of 0.02 s bring x to about 0.5; the tolerance
  // covers one frame more or less.
  EXPECT_NEAR(frozen, 0.5f, 0.03f);
  a.SetEnabled(false);
  Step(25, 0.02f);
  EXPECT_FLOAT_EQ(BoxX(a), frozen);
  a.SetEnabled(true);
  Step(25, 0.02f);
  // Play must resume where it froze, near 1.0 in all. A restart would read about 0.5, and time
  // running on while disabled about 1.5.
  EXPECT_NEAR(BoxX(a), frozen + 0.5f, 0.03f);
}

TEST_F(Enabling, RemovingTheStateMachineLeavesThePoseToOthersAndRestoringRestarts) {
  AddHoldClip("A", "Box", 3.0f);
  auto controller = Controller(R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "A"}]}]})");
  Animator& a = Rig(controller);
  Step(2);
  EXPECT_FLOAT_EQ(BoxX(a), 3.0f);
  // Without a controller the animator must stop writing the Box, or the steps below would pull x
  // from 7 back to 3.
  a.SetController(nullptr);
  a.GetTransform().Find("Box")->SetLocalPosition({7, 0, 0}); // a cutscene poses it
  Step(2);
  EXPECT_FLOAT_EQ(BoxX(a), 7.0f);
  a.SetController(controller);
  Step(1);
  EXPECT_FLOAT_EQ(BoxX(a), 3.0f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("A"));
}

// --- Blend trees and layers ----------------------------------------------------------------------

class Blending : public AnimationFixture {};

TEST_F(Blending, OneDimensionalTreeBlendsNeighboursAndAdditiveLayerAdds) {
  AddHoldClip("Zero", "Box", 0.0f);
  AddHoldClip("Two", "Box", 2.0f);
  AddHoldClip("Nudge", "Box", 0.5f);
  AddHoldClip("Base0", "Box", 0.0f);
  // An additive layer contributes the change from its clip's first frame, which is zero for a hold
  // clip. Adding Nudge's plain value at weight 0.5 would give 0.75 in the first check instead of
  // 0.5.
  Animator& a = Rig(Controller(R"({"parameters": [{"name": "F", "type": "float"}], "layers": [
      {"name": "Base", "states": [{"name": "Move", "blendTree": {"type": "1d", "parameter": "F",
        "children": [{"clip": "Zero", "threshold": 0}, {"clip": "Two", "threshold": 1}]}}]},
      {"name": "Extra", "blending": "additive", "weight": 0.5, "states": [{"name": "N", "clip": "Nudge"}]}]})"));
  a.SetFloat("F", 0.25f);
  a.Evaluate(0.1f);
  // 0.25 of the way to 2, plus nothing from the additive layer (its clip holds its first frame).
  EXPECT_NEAR(BoxX(a), 0.5f, 1e-4f);
  // Far above the last threshold the tree must stay on its last child; carrying the slope on would
  // give 10.
  a.SetFloat("F", 5.0f);
  a.Evaluate(0.1f);
  EXPECT_NEAR(BoxX(a), 2.0f, 1e-4f);
}

TEST_F(Blending, TwoDimensionalTreeGivesEachChildFullWeightAtItsPosition) {
  const float xs[] = {0.0f, 1.0f, 2.0f, 3.0f};
  AddHoldClip("C0", "Box", xs[0]);
  AddHoldClip("C1", "Box", xs[1]);
  AddHoldClip("C2", "Box", xs[2]);
  AddHoldClip("C3", "Box", xs[3]);
  Animator& a =
      Rig(Controller(R"({"parameters": [{"name": "X", "type": "float"}, {"name": "Y", "type": "float"}], "layers": [
      {"name": "Base", "states": [{"name": "Move", "blendTree": {"type": "2d", "parameters": ["X", "Y"], "children": [
        {"clip": "C0", "position": [0, 0]}, {"clip": "C1", "position": [0, 1]}, {"clip": "C2", "position": [-1, 0]}, {"clip": "C3", "position": [1, 0]}]}}]}]})"));
  // Listed in the order of the children in the JSON, so entry i should play clip Ci alone. Each
  // clip holds a different x, which shows which one was chosen.
  const glm::vec2 at[] = {{0, 0}, {0, 1}, {-1, 0}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    a.SetFloat("X", at[i].x);
    a.SetFloat("Y", at[i].y);
    a.Evaluate(0.05f);
    EXPECT_NEAR(BoxX(a), xs[i], 1e-4f) << i;
  }
  a.SetFloat("X", 0.0f);
  a.SetFloat("Y", 0.5f); // halfway between C0 and C1
  a.Evaluate(0.05f);
  // Equal shares of C0 and C1 give (0 + 1) / 2, with no weight left for C2 or C3.
  EXPECT_NEAR(BoxX(a), 0.5f, 1e-3f);
}

// --- Events ----------------------------------------------------------------------------------------

class Footsteps : public Behaviour {
public:
  // Counts the calls made by the event without an argument; the list below keeps the text passed
  // by the other.
  int steps = 0;
  std::vector<std::string> said;
  void Step() { ++steps; }
  void Say(const std::string& what) { said.push_back(what); }
};

class ClipEvents : public AnimationFixture {};

TEST_F(ClipEvents, FireOnTheObjectsBehavioursOncePerPass) {
  // The registry is shared by the whole process, so the type may already be there when the test is
  // repeated in one run.
  if (!TypeRegistry::Get().Find("Footsteps"))
    TypeRegistry::Get()
        .Register<Footsteps, Behaviour>("Footsteps")
        .Op("Step", &Footsteps::Step)
        .Op("Say", &Footsteps::Say);
  AddClip("Stride", R"({"length": 1, "loop": true, "curves": [], "events": [{"time": 0.25, "function": "Step"},
                        {"time": 0.75, "function": "Say", "arg": "hello"}]})");
  Animator& a = Rig(Controller(R"({"layers": [{"name": "Base", "states": [{"name": "S", "clip": "Stride"}]}]})"));
  auto& probe = a.GetGameObject().AddComponent<Footsteps>();
  a.Evaluate(0.0f);
  // Both events fall inside a step, 0.25 between 0.2 and 0.4 and 0.75 between 0.6 and 0.8, so
  // rounding at the step ends cannot change how often they fire.
  for (int i = 0; i < 10; ++i) a.Evaluate(0.2f); // two loops
  EXPECT_EQ(probe.steps, 2);
  EXPECT_EQ(probe.said, (std::vector<std::string>{"hello", "hello"}));
}

} // namespace
} // namespace tq::test
