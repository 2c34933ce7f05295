// The Animator as the character a timeline's humanoid track poses: the state machine stands
// aside, clips by name pose the avatar's bones from the bind pose, root travel comes out in the
// character's axes, and control goes back to the state machine at the end.

#include "tests/engine/animation/AnimationFixture.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace tq::test {
namespace {

class TimelineControl : public AnimationFixture {
protected:
  // Three clips with easy numbers: Raise turns the upper arm 45 degrees a second for 2 s, Stride
  // carries the root 1.5 m per 1 s loop, and Hold puts the arm at x = 5, which marks the state
  // machine's own pose.
  TimelineControl() {
    AddClip("Raise", R"({"length": 2, "curves": [
        {"bone": "LeftUpperArm", "property": "rotation", "interpolation": "linear",
         "keys": [{"t": 0, "euler": [0, 0, 0]}, {"t": 2, "euler": [0, 0, 90]}]}]})");
    AddClip("Stride", R"({"length": 1, "loop": true, "curves": [
        {"root": true, "property": "position", "interpolation": "linear",
         "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": 1, "value": [0, 0, 1.5]}]}]})");
    AddHoldClip("Hold", "Pelvis/ArmL", 5.0f);
    GameObject& root = ActiveScene().CreateObject("Model");
    pelvis = &ActiveScene().CreateObject("Pelvis").GetTransform();
    pelvis->SetParent(&root.GetTransform(), false);
    arm = &ActiveScene().CreateObject("ArmL").GetTransform();
    arm->SetParent(pelvis, false);
    // Set before the Animator is added, because the tests treat this rotation as the bind pose.
    arm->SetLocalRotation(kRest);
    auto avatar = std::make_shared<Avatar>();
    avatar->Map(HumanBone::Hips, "Pelvis");
    avatar->Map(HumanBone::LeftUpperArm, "Pelvis/ArmL");
    animator = &root.AddComponent<Animator>();
    animator->SetAvatar(avatar);
    animator->SetController(
        Controller(R"({"layers": [{"name": "Base", "states": [{"name": "Hold", "clip": "Hold"}]}]})"));
  }
  // q and -q are the same rotation, hence the absolute value; the limit lets through about half a
  // degree.
  static bool Same(glm::quat a, glm::quat b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f; }

  const glm::quat kRest = glm::quat(glm::radians(glm::vec3(0, 30, 0)));
  // The scene owns these objects; the fixture just points to them.
  Transform* pelvis = nullptr;
  Transform* arm = nullptr;
  Animator* animator = nullptr;
};

TEST_F(TimelineControl, ClipsPoseTheBonesFromTheBindPoseWhileTheStateMachineStandsAside) {
  animator->Evaluate(0.1f);
  EXPECT_NEAR(arm->LocalPosition().x, 5.0f, 1e-5f) << "the state machine's own clip";
  animator->BeginTimelineControl();
  animator->SampleClip("Raise", 1.0f, 1.0f);
  // Halfway through Raise is 45 degrees, applied on top of the rest rotation and in its local
  // axes.
  EXPECT_TRUE(Same(arm->LocalRotation(), kRest * glm::quat(glm::radians(glm::vec3(0, 0, 45)))));
  EXPECT_NEAR(arm->LocalPosition().x, 0.0f, 1e-5f) << "bones the clip leaves alone go back to rest";
  Step(3);
  EXPECT_NEAR(arm->LocalPosition().x, 0.0f, 1e-5f) << "no state-machine evaluation while held";
  // A blend that started from the rest pose instead of the current one would leave the arm at 22.5
  // degrees.
  animator->SampleClip("Raise", 1.0f, 0.5f);
  EXPECT_TRUE(Same(arm->LocalRotation(), kRest * glm::quat(glm::radians(glm::vec3(0, 0, 45)))))
      << "half weight from an equal pose changes nothing";
  animator->EndTimelineControl();
  Step();
  EXPECT_NEAR(arm->LocalPosition().x, 5.0f, 1e-5f) << "the state machine is back";
}

TEST_F(TimelineControl, WorksWithTheStateMachineRemovedAsDuringACutscene) {
  animator->SetController(nullptr);
  animator->BeginTimelineControl();
  // At exactly its length the clip gives its last key, not its start.
  animator->SampleClip("Raise", 2.0f, 1.0f);
  EXPECT_TRUE(Same(arm->LocalRotation(), kRest * glm::quat(glm::radians(glm::vec3(0, 0, 90)))));
}

TEST_F(TimelineControl, RootTravelAndClipLengthsByName) {
  // Stride from 0.5 to 2.5 s is 2 s at 1.5 m/s = 3 m. Both ends fall on the same point of the
  // loop, so the passes have to be counted. Raise has no root curve and travels 0.
  const struct {
    const char* clip;
    float from, to;
    float z;
  } rows[] = {{"Stride", 0.0f, 0.5f, 0.75f}, {"Stride", 0.5f, 2.5f, 3.0f}, {"Raise", 0.0f, 2.0f, 0.0f}};
  for (const auto& row : rows)
    EXPECT_NEAR(animator->RootMotion(row.clip, row.from, row.to).position.z, row.z, 1e-4f) << row.clip << row.from;
  EXPECT_EQ(animator->ClipLength("Raise"), 2.0f);
  EXPECT_EQ(animator->ClipLength("Hold"), 1.0f);
  // Cleared so that the count below covers just the two calls for the missing clip, which share
  // one report.
  log.Clear();
  EXPECT_EQ(animator->ClipLength("NoSuchClip"), 0.0f);
  animator->SampleClip("NoSuchClip", 0.5f, 1.0f);
  EXPECT_EQ(log.Lines().size(), 1u) << "a missing clip is reported once, not every frame";
}

} // namespace
} // namespace tq::test
