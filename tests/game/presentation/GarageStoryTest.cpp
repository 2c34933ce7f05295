// The shipped level's story, in process on the engine of a real run: the intro cutscene with
// the car rolling in and the boss walking up, skipped or not, and the first conversations with
// their speakers, close-ups, gestures and continue controls.

#include "engine/animation/Animator.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/localization/Localization.h"
#include "engine/localization/RtlText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/UIManager.h"
#include "game/presentation/DialogueActor.h"
#include "game/presentation/DialogueManager.h"
#include "game/presentation/TimelineManager.h"
#include "tests/game/ShippedSceneFixtures.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace game_test {
namespace {

// What the end of the intro leaves behind.
struct AfterIntro {
  glm::vec3 car, boss;
  bool skipShown, focus, greetingOpen, bossPosedByTimeline;
  std::string speaker;
  // The defaulted comparison is exact even for the positions, so two runs are equal only if car
  // and boss stand at identical coordinates, with no tolerance for drift.
  bool operator==(const AfterIntro&) const = default;
};

// Runs the shipped Garage scene on a real engine and finds scene objects by path, so renaming or
// moving one of those objects breaks the tests here. Tests call Start first, since the other
// helpers need a loaded scene.
class GarageStoryTest : public ShippedGameFixture {
protected:
  // The language is set after the engine exists and before the scene starts, so text translated
  // during scene start already uses it. The fatal check covers CreateEngine, because an ASSERT
  // inside a helper returns only from that helper.
  void Start(const std::string& language = "en") {
    CreateEngine(7);
    ASSERT_FALSE(HasFatalFailure());
    tq::Localization::SetCurrentLanguage(language);
    StartScene("Garage");
  }
  bool Active(std::string_view path) { return Object(path).ActiveInHierarchy(); }
  // The wait is capped by the 900 handed to StepUntil, so callers must check the result instead of
  // assuming the condition came true.
  template <typename F> bool RunUntil(F done) { return StepUntil(done, 900); }
  DialogueManager& Dialogue() { return *Object("Story/DialogueManager").GetComponent<DialogueManager>(); }
  std::string Text(std::string_view path) { return Object(path).GetComponent<tq::Text>()->text; }
  DialogueActor& Actor(std::string_view path) { return *Object(path).GetComponent<DialogueActor>(); }
  // The intro counts as running while its events object is active in the hierarchy, so both its
  // start and its end are seen as a flip of this value.
  bool IntroRunning() { return Active("Story/IntroEvents"); }
  AfterIntro Snapshot() {
    return {Object("CustomerCar").GetTransform().Position(),
            Object("Story/Boss").GetTransform().Position(),
            Active("StoryHUD/Skip"),
            UIManager::Instance()->IsFocus(),
            Dialogue().isDialoging,
            Object("Story/Boss").GetComponent<tq::Animator>()->UnderTimelineControl(),
            Text("StoryHUD/DialogueBox/Panel/NameTag/Name")};
  }
  // Plays the intro from its start to its end, skipping it after `skipAfter` frames (< 0: not).
  AfterIntro PlayIntro(int skipAfter) {
    Start();
    EXPECT_TRUE(RunUntil([&] { return IntroRunning(); }));
    // Zero would press the button in the very step that first shows the intro running. The click
    // goes straight to the button's listeners, without any pointer input.
    if (skipAfter >= 0) {
      engine->Run(skipAfter);
      Object("StoryHUD/Skip").GetComponent<tq::Button>()->onClick.Invoke();
    }
    EXPECT_TRUE(RunUntil([&] { return !IntroRunning(); }));
    // Both kinds of run are measured at the first step that finds the intro over, which makes them
    // comparable. The snapshot holds plain values, so it outlives the engine torn down next.
    AfterIntro seen = Snapshot();
    // The engine has to go before the method returns, because a test calls this twice and each
    // call creates its own engine through Start.
    engine->Shutdown();
    engine.reset();
    return seen;
  }
  // Takes two frames: one with the key down and one with it up. Without the released frame a
  // following call would look like the key being held, not like a new press.
  void PressSpace() {
    engine->Input().InjectKey(tq::Key::Space, true);
    engine->Run(1);
    engine->Input().InjectKey(tq::Key::Space, false);
    engine->Run(1);
  }
};

TEST_F(GarageStoryTest, TheIntroRollsTheCarInWithTurningWheelsWhileTheBossWalksUp) {
  Start();
  ASSERT_TRUE(RunUntil([&] { return IntroRunning(); }));
  EXPECT_TRUE(Active("StoryHUD/Skip")) << "the intro can be skipped";
  EXPECT_TRUE(UIManager::Instance()->IsFocus()) << "no control during the intro";
  engine->Run(60);
  auto& wheel = Object("CustomerCar/WheelFL/Model").GetTransform();
  const glm::vec3 car = Object("CustomerCar").GetTransform().Position();
  // A copy is needed here, since `wheel` refers to the live transform and changes with the next
  // frame.
  const glm::quat turn = wheel.LocalRotation();
  engine->Run(1);
  EXPECT_GT(Object("CustomerCar").GetTransform().Position().z, car.z) << "rolling forwards into the bay";
  // The dot product of two unit quaternions is the cosine of half the angle between them, and its
  // sign is dropped because q and -q are the same rotation. A limit of 0.9999 asks for a turn of
  // more than about 1.6 degrees in one frame.
  EXPECT_LT(std::abs(glm::dot(turn, wheel.LocalRotation())), 0.9999f) << "its wheels turn";
  auto* boss = Object("Story/Boss").GetComponent<tq::Animator>();
  EXPECT_TRUE(boss->UnderTimelineControl()) << "the cutscene poses the boss";
  const glm::vec3 bossStart = Object("Story/Boss").GetTransform().Position();
  engine->Run(150); // into the walk
  tq::Transform* thigh = boss->GetBoneTransform(tq::HumanBone::LeftUpperLeg);
  ASSERT_NE(thigh, nullptr);
  const glm::quat stride = thigh->LocalRotation();
  float swing = 0.0f; // degrees, the most the thigh turned away from where it was
  // The largest value over 60 frames is kept because a leg swings back and forth, so a single
  // later sample could catch it near its starting pose.
  for (int i = 0; i < 60; ++i) {
    engine->Run(1);
    // Rounding can push the dot product slightly above 1, where acos yields NaN, hence the clamp.
    // A swing of 15 degrees corresponds to a dot of cos(7.5°), about 0.991.
    const float dot = std::min(1.0f, std::abs(glm::dot(stride, thigh->LocalRotation())));
    swing = std::max(swing, glm::degrees(2.0f * std::acos(dot)));
  }
  EXPECT_GT(swing, 15.0f) << "the walk clip swings his legs";
  engine->Run(30);
  EXPECT_LT(glm::distance(Object("Story/Boss").GetTransform().Position(), glm::vec3(1.9f, 0.0f, 0.4f)),
            glm::distance(bossStart, glm::vec3(1.9f, 0.0f, 0.4f)) - 1.0f)
      << "the boss walks up to the car";
  // By now 301 frames have passed since the intro was first seen, so this confirms that everything
  // above was measured inside the cutscene.
  EXPECT_TRUE(IntroRunning());
}

TEST_F(GarageStoryTest, SkippingEndsTheIntroExactlyAsAFullRunDoes) {
  const AfterIntro full = PlayIntro(-1);
  const AfterIntro skipped = PlayIntro(60);
  // Once the two snapshots are equal, the checks below on the full run hold for the skipped one as
  // well.
  EXPECT_EQ(skipped, full);
  EXPECT_FALSE(full.skipShown);
  EXPECT_FALSE(full.bossPosedByTimeline) << "the boss's own state machine is back";
  EXPECT_TRUE(full.greetingOpen) << "the boss's greeting follows the intro";
  EXPECT_EQ(full.speaker, "Viktor, the boss");
  EXPECT_NEAR(full.car.z, 1.0f, 1e-4f);
}

// The boss has three lines (Wave, Point, Talk) and the customer two (Talk, Wave). Between them
// they are advanced by Space, by the Continue button and by a click on the panel itself.
TEST_F(GarageStoryTest, TheGreetingAndTheCustomersTalkReadThroughEveryContinueControl) {
  Start();
  ASSERT_TRUE(RunUntil([&] { return IntroRunning(); }));
  Object("StoryHUD/Skip").GetComponent<tq::Button>()->onClick.Invoke();
  ASSERT_TRUE(RunUntil([&] { return Dialogue().isDialoging; }));
  auto* brain = Object("Main Camera").GetComponent<tq::CameraBrain>();
  // These frames let the camera reach the close-up and the line appear in full before either is
  // checked.
  engine->Run(120);
  EXPECT_EQ(&brain->ActiveVirtualCamera()->GetGameObject(), &Object("Story/BossCloseUp"));
  EXPECT_EQ(Text("StoryHUD/DialogueBox/Panel/Line"), tq::Localization::Translate("Dlg_Boss_1"));
  EXPECT_EQ(Actor("Story/Boss").CurrentAction(), "Wave");

  PressSpace();
  EXPECT_EQ(Actor("Story/Boss").CurrentAction(), "Point");
  // No frame runs between this click and the next check, so the gesture must change inside the
  // click handler itself.
  Object("StoryHUD/DialogueBox/Panel/Continue").GetComponent<tq::Button>()->onClick.Invoke();
  EXPECT_EQ(Actor("Story/Boss").CurrentAction(), "Talk");
  Object("StoryHUD/DialogueBox/Panel").GetComponent<tq::Button>()->onClick.Invoke();
  EXPECT_EQ(Actor("Story/Boss").CurrentAction(), "") << "back to his default once he is done";
  // Still no frame has passed since the click that ended the boss's last line, so the second
  // conversation has to open within that same call.
  EXPECT_TRUE(Dialogue().isDialoging) << "the customer takes over at once";
  EXPECT_EQ(Text("StoryHUD/DialogueBox/Panel/NameTag/Name"), "Lena, customer");
  EXPECT_EQ(Actor("Story/Customer").CurrentAction(), "Talk");
  engine->Run(90);
  EXPECT_EQ(&brain->ActiveVirtualCamera()->GetGameObject(), &Object("Story/CustomerCloseUp"));

  PressSpace();
  EXPECT_EQ(Actor("Story/Customer").CurrentAction(), "Wave");
  PressSpace();
  EXPECT_FALSE(Dialogue().isDialoging);
  EXPECT_FALSE(UIManager::Instance()->IsFocus()) << "control is back";
  engine->Run(30);
  // Only the close-up is ruled out; which camera takes over is left open.
  EXPECT_NE(&brain->ActiveVirtualCamera()->GetGameObject(), &Object("Story/CustomerCloseUp"));
  PressSpace();
  EXPECT_FALSE(Dialogue().isDialoging) << "Space with the box closed does nothing";
}

TEST_F(GarageStoryTest, ArabicNamesAndLinesReadFromTheRight) {
  Start("ar");
  ASSERT_TRUE(RunUntil([&] { return IntroRunning(); }));
  Object("StoryHUD/Skip").GetComponent<tq::Button>()->onClick.Invoke();
  ASSERT_TRUE(RunUntil([&] { return Dialogue().isDialoging; }));
  engine->Run(120);
  const std::string name = *tq::Localization::TryTranslate("Name_Boss");
  // The box holds the text as rewritten by RtlText::Fix, so comparing it with the raw table entry
  // would fail.
  EXPECT_EQ(Text("StoryHUD/DialogueBox/Panel/NameTag/Name"), tq::RtlText::Fix(name));
  const auto* line = Object("StoryHUD/DialogueBox/Panel/Line").GetComponent<tq::Text>();
  EXPECT_EQ(line->alignment, tq::TextAnchor::MiddleRight);
  EXPECT_TRUE(tq::RtlText::HasRightToLeft(line->text));
}

} // namespace
} // namespace game_test
