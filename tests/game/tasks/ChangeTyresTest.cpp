/*
 * Plays a wheel change screw by screw, with taps counting up to a total in phase one and back down
 * to zero in phase two. Each accepted tap starts that screw's clip and blocks further taps until
 * the clip's length has passed, and a phase completes only when its last wait ends. Build wires a
 * wheel, its screws and a walker before the level runs, and the wheel's phase events go into a
 * shared journal that shows their order. The later tests cover the trigger side: how walking in
 * and out offers, binds and hides the action button.
 */
#include "game/tasks/ChangeTyres.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/missions/ButtonEventsAssign.h"
#include "game/missions/HiglighterHandler.h"
#include "game/tasks/ClipLength.h"
#include "game/tasks/Screw.h"
#include "tests/game/tasks/TaskFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// The two clip lengths differ on purpose. If phase two waited for this longer clip, a tap 0.34 s
// after the previous one would still be blocked and the count would not drop.
constexpr float kScrewClip = 0.5f;
constexpr float kDoUpClip = 0.3f;

class ChangeTyresTest : public TaskFixture {
protected:
  /// A wheel with `screws` screws and a "Player"-tagged walker, all in a running level.
  void Build(int screws, int total) {
    AddHub();
    AddHud();
    wheelObject = &NewSceneObject<ChangeTyres>("WheelFL").GetGameObject();
    wheel = wheelObject->GetComponent<ChangeTyres>();
    // The total is set apart from the number of screws, so a test can have more screws than the
    // phase needs, such as five screws with a total of four.
    wheel->TotalScrewCount = total;
    auto material = std::make_shared<tq::Material>("Lit");
    for (int i = 0; i < screws; ++i) {
      tq::GameObject& s = tq::Scene::CreateChild(*wheelObject, "Screw" + std::to_string(i));
      s.AddComponent<tq::MeshRenderer>().SetSharedMaterial(0, material);
      s.AddComponent<HiglighterHandler>();
      Animate(s, Controller({{"Screw", kScrewClip}, {"ScrewPhaseTwoPlay", kDoUpClip}},
                            {"ScrewDefault", "ScrewPhaseTwoDefault", "Play1", "Play2"}));
      auto& screw = s.AddComponent<Screw>();
      screw.Wheel = wheel;
      wheel->Screws.emplace_back(&screw);
    }
    walker = &NewSceneObject<tq::BoxCollider>("Walker");
    walker->GetGameObject().SetTag("Player");
    Record(wheel->OnPhaseOneStart, "one start");
    Record(wheel->OnPhaseTwoStart, "two start");
    Record(wheel->OnPhaseOneCompelete, "one done");
    Record(wheel->OnPhaseTwoCompelete, "two done");
    // The level starts only after the screws, their links to the wheel and the event recorders are
    // in place, so start-up code finds them complete.
    RunLevel();
    Step();
  }
  tq::Animator& ScrewAnimator(int i) const { return *wheel->Screws.at(static_cast<size_t>(i))->ScrewAnimation; }
  // Stands in for the player tapping a screw. The wheel is told which one by its animator, not by
  // an index.
  void Tap(int i) { wheel->ScrewCompeleteChecker(&ScrewAnimator(i)); }
  float Glow(int i) const {
    auto* r = wheel->Screws.at(static_cast<size_t>(i))->GetGameObject().GetComponent<tq::MeshRenderer>();
    return r->GetMaterials().at(0)->GetFloat("_Highlighted");
  }

  tq::GameObject* wheelObject = nullptr;
  ChangeTyres* wheel = nullptr;
  tq::BoxCollider* walker = nullptr;
};

// Each case separates the rules by value. In the last one both the first match and the first clip
// are 0.4 s long, so only taking the last match gives 0.9. A null animator gives a length of 0.
TEST_F(ChangeTyresTest, ClipLengthTakesTheLastClipOfTheNameElseTheFirst) {
  struct Case {
    const char* what;
    std::vector<ClipSpec> clips;
    float expected;
  } cases[] = {
      {"no clip of the name: the first clip", {{"Idle", 0.7f}, {"Other", 0.2f}}, 0.7f},
      {"the only match", {{"Idle", 0.7f}, {"Screw", 0.4f}}, 0.4f},
      {"the last of two matches", {{"Screw", 0.4f}, {"Idle", 0.7f}, {"Screw", 0.9f}}, 0.9f},
  };
  AddHub();
  RunLevel();
  for (const Case& c : cases) {
    tq::GameObject& o = ActiveScene().CreateObject(c.what);
    tq::Animator& a = Animate(o, Controller(c.clips, {"Play1"}));
    EXPECT_FLOAT_EQ(ClipLength(&a, "Screw"), c.expected) << c.what;
  }
  EXPECT_EQ(ClipLength(nullptr, "Screw"), 0.0f);
}

// StartWheelChange is not called here, and the taps count all the same.
TEST_F(ChangeTyresTest, TapsBeforeTheActionButtonStillCountAndBlockUntilTheClipEnds) {
  Build(5, 5);
  Tap(0);
  EXPECT_EQ(wheel->ScrewCount(), 1);
  EXPECT_TRUE(wheel->IsAnimating());
  EXPECT_EQ(StateOf(ScrewAnimator(0)), "Play1");
  Tap(1); // during the wait
  EXPECT_EQ(wheel->ScrewCount(), 1);
  // The extra 0.04 s makes sure that the wait has ended even if its end falls between two steps.
  StepSeconds(kScrewClip + 0.04f);
  EXPECT_FALSE(wheel->IsAnimating());
  Tap(1);
  EXPECT_EQ(wheel->ScrewCount(), 2);
}

TEST_F(ChangeTyresTest, PhaseOneEndsWhenTheLastTapsWaitEndsAndIgnoresAFifthTap) {
  Build(5, 4);
  wheel->StartWheelChange();
  EXPECT_EQ(journal, std::vector<std::string>{"one start"});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(StateOf(ScrewAnimator(i)), "ScrewDefault") << i;
  for (int i = 0; i < 3; ++i) {
    Tap(i);
    StepSeconds(kScrewClip + 0.04f);
  }
  EXPECT_FALSE(wheel->PhaseOneComplete);
  Tap(3);
  EXPECT_EQ(wheel->ScrewCount(), 4);
  EXPECT_FALSE(wheel->PhaseOneComplete) << "the count is reached, but the wait has not ended";
  EXPECT_EQ(Fired("one done"), 0);
  Tap(4); // the fifth tap, during the last wait
  EXPECT_EQ(wheel->ScrewCount(), 4);
  StepSeconds(kScrewClip + 0.04f);
  EXPECT_TRUE(wheel->PhaseOneComplete);
  EXPECT_EQ(Fired("one done"), 1);
  // All five are checked, including the screw whose tap was ignored.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Glow(i), 0.0f) << "highlights off at the end, screw " << i;
}

TEST_F(ChangeTyresTest, PhaseTwoCountsDownToZeroWithItsOwnClips) {
  Build(5, 5);
  wheel->StartWheelChange();
  for (int i = 0; i < 5; ++i) {
    Tap(i);
    StepSeconds(kScrewClip + 0.04f);
  }
  ASSERT_TRUE(wheel->PhaseOneComplete);
  // The same call starts phase two because phase one is complete, and the screws' default state
  // changes with it.
  wheel->StartWheelChange();
  EXPECT_EQ(Fired("two start"), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(StateOf(ScrewAnimator(i)), "ScrewPhaseTwoDefault") << i;
  EXPECT_EQ(Glow(2), 1.0f) << "the screws offer themselves again";
  for (int i = 0; i < 4; ++i) {
    Tap(i);
    StepSeconds(kDoUpClip + 0.04f);
  }
  // Phase two carries on from the count phase one left: 5 minus four taps leaves 1, so the phase
  // is not over yet.
  EXPECT_EQ(wheel->ScrewCount(), 1);
  EXPECT_EQ(Fired("two done"), 0);
  Tap(4);
  EXPECT_EQ(StateOf(ScrewAnimator(4)), "Play2");
  StepSeconds(kDoUpClip + 0.04f);
  EXPECT_EQ(wheel->ScrewCount(), 0);
  EXPECT_EQ(Fired("two done"), 1);
  // Comparing the whole journal proves both the order and that each event fired exactly once.
  EXPECT_EQ(journal, (std::vector<std::string>{"one start", "one done", "two start", "two done"}));
}

TEST_F(ChangeTyresTest, WalkingOutAndBackBindsTheActionButtonOnce) {
  Build(5, 5);
  tq::Button& button = *hud.action;
  wheel->OnTriggerEnter(*walker);
  EXPECT_TRUE(button.GetGameObject().ActiveSelf());
  wheel->OnTriggerExit(*walker);
  EXPECT_FALSE(button.GetGameObject().ActiveSelf());
  wheel->OnTriggerEnter(*walker);
  EXPECT_TRUE(button.GetGameObject().ActiveSelf());
  // Entering a second time must not stack another listener, or one click would start the phase
  // twice.
  EXPECT_EQ(button.onClick.ListenerCount(), 1u);
  button.onClick.Invoke();
  EXPECT_EQ(Fired("one start"), 1);
}

TEST_F(ChangeTyresTest, LeavingDoesNotStopAPhaseInProgress) {
  // A total of 1 makes the single tap below the last of the phase, so the walker leaves while the
  // final wait is still running.
  Build(5, 1);
  wheel->OnTriggerEnter(*walker);
  hud.action->onClick.Invoke();
  Tap(0);
  wheel->OnTriggerExit(*walker);
  StepSeconds(kScrewClip + 0.04f);
  EXPECT_TRUE(wheel->PhaseOneComplete);
}

TEST_F(ChangeTyresTest, TriggerListsFireOncePerMatchingTagEntry) {
  Build(1, 1);
  // The walker's tag is listed twice and matches both entries, so one entry fires the event two
  // times; "Npc" adds nothing.
  wheel->TriggerTags = {"Player", "Npc", "Player"};
  Record(wheel->OnTriggerEnterEvent, "enter");
  Record(wheel->OnTriggerExitEvent, "exit");
  wheel->OnTriggerEnter(*walker);
  wheel->OnTriggerExit(*walker);
  EXPECT_EQ(Fired("enter"), 2);
  EXPECT_EQ(Fired("exit"), 2);
  // With no matching tag the count stays at 2, yet the action button still appears, so the tags
  // filter the events and not the button.
  walker->GetGameObject().SetTag("Untagged");
  wheel->OnTriggerEnter(*walker);
  EXPECT_EQ(Fired("enter"), 2);
  EXPECT_TRUE(hud.action->GetGameObject().ActiveSelf()) << "the button is offered for any collider";
}

TEST_F(ChangeTyresTest, TheWheelIsATriggerVolumeAndLeavingTakesAnAssignedButtonAwayToo) {
  // A volume that also offers a step through ButtonEventsAssign: the inherited trigger behaviour
  // hides that button on leaving, besides the action button the wheel bound.
  Build(1, 1);
  tq::GameObject& other = ActiveScene().CreateObject("OtherButton");
  auto& otherButton = other.AddComponent<tq::Button>();
  auto& assign = wheelObject->AddComponent<ButtonEventsAssign>();
  assign.Button = &otherButton;
  // The lookup by base type must return the wheel itself, since code that searches for
  // TriggerEvents relies on finding it.
  EXPECT_EQ(wheelObject->GetComponent<TriggerEvents>(), wheel) << "found as the scene's trigger component";
  Record(wheel->OnTriggerEnterEvent, "enter");
  wheel->OnTriggerEnter(*walker);
  EXPECT_EQ(journal.back(), "enter") << "the base reaction runs before the button is bound";
  EXPECT_EQ(hud.action->onClick.ListenerCount(), 1u);
  wheel->OnTriggerExit(*walker);
  // Leaving hides two separate buttons: this one, known only through ButtonEventsAssign, and the
  // HUD's action button.
  EXPECT_FALSE(other.ActiveSelf());
  EXPECT_FALSE(hud.action->GetGameObject().ActiveSelf());
}

} // namespace
} // namespace game_test
