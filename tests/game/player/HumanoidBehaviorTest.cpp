// Actions: a character plays the named state for its trigger, the previous trigger is told, and
// an action trigger can pin the character for half a second.

#include "game/player/HumanoidBehavior.h"

#include "engine/core/Time.h"
#include "game/missions/ActionTrigger.h"
#include "game/player/StateIK.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// Sets actions through triggers and checks what the player's behaviour, its animator and the
// listeners get to see. Trigger creates a trigger bound to the player and writes its start and end
// events into the journal, so the tests can compare their exact order. Calling SetAction hands the
// trigger to the behaviour, which ends the previous one before starting the new one. Events and
// flags are checked straight after the call; animator states and the position hold need frames to
// pass first.
class HumanoidBehaviorTest : public PlayerFixture {
protected:
  ActionTrigger& Trigger(tq::Scene& scene, const std::string& name, const std::string& action) {
    auto& t = scene.CreateObject(name).AddComponent<ActionTrigger>();
    t.ActionToPerform = action;
    t.Behavior = behavior;
    // The name is captured by value, because the parameter refers to the caller's string, which
    // may be gone when the event fires.
    t.OnActionStart.AddListener([this, name] { journal.push_back(name + ".start"); });
    t.OnActionEnd.AddListener([this, name] { journal.push_back(name + ".end"); });
    return t;
  }
  std::vector<std::string> journal;
};

TEST_F(HumanoidBehaviorTest, ANewActionStopsThePreviousTriggerForEventsOnlyAndPlaysItsState) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  ActionTrigger& kneel = Trigger(scene, "Kneel", "Kneel");
  ActionTrigger& reach = Trigger(scene, "Reach", "Reach");
  Start();
  kneel.SetAction();
  // 20 frames of 0.02 s give the fade into the state 0.4 s to finish.
  Step(20);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Kneel"));
  EXPECT_TRUE(animator->GetBool("Action"));
  reach.SetAction();
  // No frame runs between SetAction and this check, so the old trigger's end and the new one's
  // start both come from the call itself, in that order.
  EXPECT_EQ(journal, (std::vector<std::string>{"Kneel.start", "Kneel.end", "Reach.start"}));
  EXPECT_EQ(behavior->ActionPerforming, "Reach");
  EXPECT_EQ(behavior->CurrentTrigger.Get(), &reach);
  EXPECT_TRUE(animator->GetBool("Action")) << "events-only stop leaves the flag to the new action";
  Step(20);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Reach"));
  // With false this is a full stop: the flag is cleared as well, and that lets the animator go
  // back to Grounded.
  reach.StopAction(false);
  EXPECT_FALSE(animator->GetBool("Action"));
  Step(30);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
}

TEST_F(HumanoidBehaviorTest, TheDefaultActionStartsAtStart) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  ActionTrigger& wave = Trigger(scene, "Wave", "Wave");
  // Has to be set before Start, which is when the behaviour looks at it; the journal below is
  // checked without a single step.
  behavior->DefaultAction = &wave;
  Start();
  EXPECT_EQ(journal, (std::vector<std::string>{"Wave.start"}));
  EXPECT_EQ(behavior->CurrentTrigger.Get(), &wave);
}

TEST_F(HumanoidBehaviorTest, ATeleportPositionPinsTheCharacterForHalfASecond) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  ActionTrigger& pour = Trigger(scene, "Pour", "Pour");
  tq::GameObject& spot = scene.CreateObject("Spot");
  spot.GetTransform().SetPositionAndRotation({2, 0, 3}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  pour.TeleportPosition = &spot.GetTransform();
  Start();
  pour.SetAction();
  // False means that the hold is still to be completed; it turns true once the half second is
  // over.
  EXPECT_FALSE(pour.PositionSet);
  Step(1);
  EXPECT_NEAR(glm::distance(player->GetTransform().Position(), glm::vec3(2, 0, 3)), 0.0f, 1e-4f);
  // Something else moves the character during the hold: the pin wins on every frame.
  player->GetTransform().SetPosition({5, 0, 5});
  Step(1);
  EXPECT_NEAR(glm::distance(player->GetTransform().Position(), glm::vec3(2, 0, 3)), 0.0f, 1e-4f);
  Step(22); // 24 frames of 0.02 s: 0.48 s
  EXPECT_FALSE(pour.PositionSet);
  // The 25th frame brings the hold to 25 * 0.02 = 0.50 s, which ends it.
  Step(1);
  EXPECT_TRUE(pour.PositionSet);
  // The small allowance is for rounding, since adding 0.02 as a float 25 times can end just below
  // 0.5.
  EXPECT_GE(pour.HoldTime(), 0.5f - 1e-5f);
  player->GetTransform().SetPosition({5, 0, 5});
  Step(1);
  // With the pin gone the character stays where it was put; a hold still running would have pulled
  // x back to 2.
  EXPECT_NEAR(player->GetTransform().Position().x, 5.0f, 0.1f) << "released after the hold";
}

TEST_F(HumanoidBehaviorTest, WithoutATeleportPositionNothingJoinsTheTick) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  ActionTrigger& talk = Trigger(scene, "Talk", "Talk");
  Start();
  // Counted before the action, so that an extra listener on the tick would show as a difference.
  const size_t ticks = hub->m_TickUpdate.Count();
  talk.SetAction();
  EXPECT_EQ(hub->m_TickUpdate.Count(), ticks);
  // 40 frames are 0.8 s, longer than a hold would last, so the flag below shows that none was run.
  Step(40);
  EXPECT_FALSE(talk.PositionSet);
}

TEST_F(HumanoidBehaviorTest, AnEventsOnlyStopReleasesTheIkButLeavesTheActionFlag) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  ActionTrigger& kneel = Trigger(scene, "Kneel", "Kneel");
  auto& ik = scene.CreateObject("KneelIK").AddComponent<StateIK>();
  ik.IKOn.AddListener([this] { journal.push_back("ik.on"); });
  ik.IKOff.AddListener([this] { journal.push_back("ik.off"); });
  kneel.Ik = &ik;
  Start();
  kneel.SetAction();
  kneel.StopAction(true);
  // IK is switched before the matching event on both sides, so a listener to the trigger finds the
  // hands already attached or released.
  EXPECT_EQ(journal, (std::vector<std::string>{"ik.on", "Kneel.start", "ik.off", "Kneel.end"}));
  // The flag stays set because an events-only stop is meant for a change to another action, which
  // still needs it.
  EXPECT_TRUE(animator->GetBool("Action"));
}

} // namespace
} // namespace game_test
