/*
 * Checks a conversation from the trigger that opens it to the end event that closes it. The
 * trigger hands its Dialogues to the manager, which opens the box, takes control from the player,
 * raises the close-up camera and types the current line by one unit a frame. Each
 * DisplayNextSentence moves to the next line, and the call after the last one closes everything
 * again. Lines are added before the level starts, and typed text is checked only after stepping
 * frames, while opening and closing take effect within the call. Other cases cover right-to-left
 * text, a missing camera, an empty conversation and one conversation replacing another.
 */
#include "game/presentation/DialogueManager.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/SystemRank.h"
#include "engine/localization/Localization.h"
#include "engine/localization/RtlText.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/core/UIManager.h"
#include "game/presentation/DialogueActor.h"
#include "game/presentation/DialogueTrigger.h"
#include "tests/game/LevelFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace game_test {
namespace {

// Stands in for an action trigger: the dialogue reaches it by the operation's name.
class ActionProbe final : public tq::Behaviour {
public:
  // Counts calls, so a test can tell one start from several.
  int started = 0;
  void SetAction() { ++started; }
};

// Builds a small controller whose states have no clips and no transitions, used for both the
// dialogue box and the speaker. The box needs the IsOpen parameter; the speaker needs the named
// states that its actions play.
std::shared_ptr<tq::AnimatorController> Controller() {
  const auto doc = nlohmann::json::parse(R"({
    "parameters": [ { "name": "Action", "type": "bool" }, { "name": "IsOpen", "type": "bool" } ],
    "layers": [ { "name": "Base", "defaultState": "Idle",
      "states": [ { "name": "Idle" }, { "name": "Talk" }, { "name": "Point" }, { "name": "Wave" } ] } ] })");
  auto parsed = tq::AnimatorController::Parse(doc, "test controller");
  EXPECT_TRUE(parsed.Ok()) << parsed.ErrorMessage();
  // On a failed parse the expectation has already reported the message, and null is returned so
  // that Value is not read from a failed result.
  return parsed.Ok() ? parsed.Value() : nullptr;
}

// Builds a full scene for every test: the box with its two texts, the manager, a brain with a
// gameplay and a close-up camera, the speaker and the trigger. Tests fill the conversation through
// AddLine or AddGesture and then call Start.
class DialogueManagerTest : public LevelFixture {
protected:
  DialogueManagerTest() {
    // The type registry is shared by the whole process while this constructor runs again for each
    // test, so the static initialiser makes sure the probe type is registered a single time.
    static const bool registered = [] {
      tq::TypeRegistry::Get()
          .Register<ActionProbe, tq::Behaviour>("ActionProbe")
          .Op("SetAction", &ActionProbe::SetAction);
      return true;
    }();
    (void)registered;
    // The camera system is a member of this fixture, while the world belongs to a base class and
    // outlives it. The destructor must therefore unregister it.
    world.AddSystem(cameras, tq::SystemRank::Cameras);
    AddHub();
    AddHud();
    tq::GameObject& box = NewSceneObject<tq::Animator>("DialogueBox").GetGameObject();
    boxAnimator = box.GetComponent<tq::Animator>();
    boxAnimator->SetController(Controller());
    name = &tq::Scene::CreateChild(box, "Name").AddComponent<tq::Text>();
    line = &tq::Scene::CreateChild(box, "Line").AddComponent<tq::Text>();
    manager = &NewSceneObject<DialogueManager>("DialogueManager");
    manager->nameText = name;
    manager->dialogueText = line;
    manager->DialogueBoxAnimator = boxAnimator;

    tq::GameObject& view = NewSceneObject<tq::Camera>("Main Camera").GetGameObject();
    brain = &view.AddComponent<tq::CameraBrain>();
    gameplay = &NewSceneObject<tq::VirtualCamera>("Gameplay");
    closeUp = &NewSceneObject<tq::VirtualCamera>("CloseUp");
    closeUp->Priority = 11;

    tq::GameObject& bossObject = NewSceneObject<tq::Animator>("Boss").GetGameObject();
    bossObject.GetComponent<tq::Animator>()->SetController(Controller());
    boss = &bossObject.AddComponent<DialogueActor>();
    boss->CharacterName = "Name_Boss";
    trigger = &NewSceneObject<DialogueTrigger>("Talk");
    probe = &NewSceneObject<ActionProbe>("Probe");

    Conversation().Human = boss;
    Conversation().Focus = closeUp;
    Conversation().BlendModeStart.time = 1.5f;
    Conversation().BlendModeEnd.style = tq::CameraBlendStyle::Linear;
    Conversation().DialogueEndEvent.AddListener([this] { ++ended; });
    // Only these two terms have a translation. Texts such as "Second" have no entry and are
    // expected to appear as written.
    tq::Localization::AddLanguage({"en", "English", false, {{"Name_Boss", "Sam"}, {"Line_1", "Hello"}}});
  }
  ~DialogueManagerTest() override {
    // The objects go first, while the camera system is still registered, and only then is the
    // system taken out. It must be out before this destructor ends, because the member is
    // destroyed right after it.
    world.DestroyAll();
    world.RemoveSystem(cameras);
  }

  // Returns a reference to the trigger's own data, so edits made through it before TriggerDialogue
  // are what the manager receives.
  Dialogues& Conversation() { return trigger->dialogues; }
  void AddLine(const std::string& text, tq::Behaviour* action = nullptr) {
    Dialogue d;
    d.sentences = text;
    d.Actions = action;
    Conversation().dialogue.push_back(std::move(d));
  }
  /// A line whose event list has the speaker play `state`.
  void AddGesture(const std::string& text, const std::string& state) {
    // The new line is the last in the list, which is why the event entry below goes to back().
    AddLine(text);
    // The event entry is built from the registered operation, picked by name and by its string
    // argument, so the test depends on the speaker type being registered under this name.
    const tq::TypeInfo* type = tq::TypeRegistry::Get().Find("DialogueActor");
    Conversation().dialogue.back().TriggerEvents.AddEntry(
        {tq::Ref<tq::Object>(boss), type->FindOperation("SetAction", tq::ArgKind::String), tq::Arg(state)});
  }
  void Start() {
    RunLevel();
    Step(); // start steps: Init from the broadcast, the trigger hides its close-up
  }
  bool Open() const { return manager->isDialoging; }

  tq::CameraSystem cameras;
  tq::Animator* boxAnimator = nullptr;
  tq::Text* name = nullptr;
  tq::Text* line = nullptr;
  DialogueManager* manager = nullptr;
  tq::CameraBrain* brain = nullptr;
  tq::VirtualCamera* gameplay = nullptr;
  tq::VirtualCamera* closeUp = nullptr;
  DialogueActor* boss = nullptr;
  DialogueTrigger* trigger = nullptr;
  ActionProbe* probe = nullptr;
  int ended = 0;
};

TEST_F(DialogueManagerTest, TheTriggerHidesItsCloseUpUntilTheConversationOpens) {
  Start();
  // The close-up was given priority 11, so without being hidden at the start it would compete with
  // the gameplay camera.
  EXPECT_FALSE(closeUp->GetGameObject().ActiveSelf());
  EXPECT_EQ(brain->ActiveVirtualCamera(), gameplay);
  EXPECT_EQ(DialogueManager::Instance(), manager);
}

TEST_F(DialogueManagerTest, AThreeLineConversationShowsEachLineAndClosesAfterTheLast) {
  AddLine("Line_1");
  AddLine("Second");
  AddLine("Third");
  Start();
  trigger->TriggerDialogue();
  EXPECT_TRUE(Open());
  EXPECT_TRUE(hud.ui->IsFocus()) << "control goes while the box is open";
  EXPECT_TRUE(boxAnimator->GetBool("IsOpen"));
  EXPECT_TRUE(closeUp->GetGameObject().ActiveSelf());
  EXPECT_EQ(closeUp->Priority, 20);
  EXPECT_EQ(closeUp->FieldOfView, 22.0f);
  EXPECT_EQ(brain->DefaultBlend.time, 1.5f) << "the blend into the close-up";
  EXPECT_EQ(name->text, "Sam");
  // Empty because no frame has passed since the trigger: the first unit appears with the next
  // step.
  EXPECT_EQ(line->text, "");
  // Five frames for the five letters of "Hello". Typing the term itself, "Line_1", would leave
  // "Line_" here.
  Step(5);
  EXPECT_EQ(line->text, "Hello") << "the line term, translated, one unit a frame";
  EXPECT_EQ(brain->ActiveVirtualCamera(), closeUp);

  const char* rest[] = {"Second", "Third"};
  for (const char* text : rest) {
    manager->DisplayNextSentence();
    // Ten frames are more than the longest of these lines needs, six for "Second", so the text is
    // complete when compared.
    Step(10);
    EXPECT_EQ(line->text, text);
    EXPECT_EQ(name->text, "Sam") << "one speaker for the whole conversation";
    EXPECT_TRUE(Open());
  }
  EXPECT_EQ(ended, 0);
  // The first line was shown by the trigger and two calls showed the others, so this third call
  // finds no line left and closes the box.
  manager->DisplayNextSentence();
  EXPECT_FALSE(Open());
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(hud.ui->IsFocus()) << "control comes back";
  EXPECT_FALSE(boxAnimator->GetBool("IsOpen"));
  EXPECT_FALSE(closeUp->GetGameObject().ActiveSelf());
  EXPECT_EQ(closeUp->Priority, 0);
  EXPECT_EQ(brain->DefaultBlend.style, tq::CameraBlendStyle::Linear) << "the blend back";
  // The brain picks its camera during a step, so the change back to gameplay is visible only after
  // this one.
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), gameplay);
  EXPECT_TRUE(brain->IsBlending());
}

TEST_F(DialogueManagerTest, ALineTypesOneUnitPerFrameAndContinueWhileTypingSkipsTheRest) {
  AddLine("Abcdef");
  AddLine("Next");
  Start();
  trigger->TriggerDialogue();
  for (const char* shown : {"A", "Ab", "Abc"}) {
    Step();
    EXPECT_EQ(line->text, shown);
  }
  // Called after three of six letters. The line is dropped at once, and the following frames type
  // the next one from its start.
  manager->DisplayNextSentence();
  EXPECT_EQ(line->text, "") << "the unfinished line is not completed first";
  Step(10);
  EXPECT_EQ(line->text, "Next");
}

TEST_F(DialogueManagerTest, ArabicLinesTypeInLogicalOrderAndShowInVisualForm) {
  // Each letter takes two bytes in UTF-8. The first check after one frame expects the letter D9 85
  // whole, so a unit of typing is a character and not a byte.
  const std::string arabic = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"; // "مرحبا", five letters
  AddLine(arabic);
  AddLine("Back to English");
  // Given a known left alignment first, so the switch to the right and the return for the English
  // line can both be seen.
  line->alignment = tq::TextAnchor::MiddleLeft;
  Start();
  trigger->TriggerDialogue();
  EXPECT_EQ(line->alignment, tq::TextAnchor::MiddleRight) << "read from the right";
  Step();
  // The shaping is applied to the part typed so far, not to the whole text cut short; a letter's
  // form can depend on its neighbours.
  EXPECT_EQ(line->text, tq::RtlText::Fix("\xd9\x85"));
  Step(4);
  EXPECT_EQ(line->text, tq::RtlText::Fix(arabic));
  EXPECT_NE(line->text, arabic) << "joined and reordered for the renderer";
  manager->DisplayNextSentence();
  EXPECT_EQ(line->alignment, tq::TextAnchor::MiddleLeft);
}

TEST_F(DialogueManagerTest, ANoLineConversationOpensAndClosesInTheSameCall) {
  boss->DefaultAction = "Idle";
  Start();
  // Moves the speaker away from its default state, so that finding "Idle" afterwards proves the
  // closing put it back.
  boss->SetAction("Wave");
  trigger->TriggerDialogue();
  EXPECT_FALSE(Open());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(boss->CurrentAction(), "Idle") << "the speaker returns to its default action";
  EXPECT_FALSE(hud.ui->IsFocus());
  EXPECT_FALSE(closeUp->GetGameObject().ActiveSelf());
}

TEST_F(DialogueManagerTest, LinesStartTheirActionsAndTheSpeakerKeepsTheLastWithoutDefaultState) {
  AddGesture("One", "Talk");
  AddLine("Two", probe);
  AddGesture("Three", "Point");
  // Keeps the closing step from returning the speaker to its default, so "Point" from the third
  // line must remain after the box has closed.
  Conversation().AtEndDefaultState = false;
  Start();
  trigger->TriggerDialogue();
  // Checked without a Step: a line's events fire as soon as the line is shown, not when its typing
  // ends.
  EXPECT_EQ(boss->CurrentAction(), "Talk");
  manager->DisplayNextSentence();
  EXPECT_EQ(probe->started, 1) << "the line's action trigger, by its SetAction";
  manager->DisplayNextSentence();
  EXPECT_EQ(boss->CurrentAction(), "Point");
  manager->DisplayNextSentence();
  EXPECT_FALSE(Open());
  EXPECT_EQ(boss->CurrentAction(), "Point");
}

TEST_F(DialogueManagerTest, AConversationWithoutFocusLogsAndDoesNotOpen) {
  AddLine("One");
  // Cleared before Start, so the trigger's own start step also runs without a camera to hide.
  Conversation().Focus = nullptr;
  Start();
  trigger->TriggerDialogue();
  EXPECT_EQ(LogCount("There is No Focus For Dialogue"), 1);
  EXPECT_FALSE(Open());
  EXPECT_FALSE(hud.ui->IsFocus());
  EXPECT_EQ(name->text, "");
}

TEST_F(DialogueManagerTest, ASecondConversationReplacesTheFirstWithoutEndingIt) {
  AddLine("First");
  Start();
  trigger->TriggerDialogue();
  // A copy, so changing its lines, camera and end list leaves the trigger's conversation as it
  // was.
  Dialogues other = Conversation();
  other.dialogue.clear();
  Dialogue d;
  d.sentences = "Other";
  other.dialogue.push_back(d);
  other.Focus = &ActiveScene().CreateObject("SecondCloseUp").AddComponent<tq::VirtualCamera>();
  // Removes the fixture's counter from the copy. Otherwise closing the second conversation could
  // raise ended and hide whether the first one's list had fired.
  other.DialogueEndEvent.RemoveAllListeners();
  int otherEnded = 0;
  other.DialogueEndEvent.AddListener([&otherEnded] { ++otherEnded; });
  // Started while the first conversation is still open; no DisplayNextSentence comes in between,
  // so the first never reaches its closing step and its camera is left raised.
  manager->StartDialogue(other);
  Step(10);
  EXPECT_EQ(line->text, "Other");
  EXPECT_TRUE(closeUp->GetGameObject().ActiveSelf()) << "the first close-up stays at 20";
  EXPECT_EQ(closeUp->Priority, 20);
  manager->DisplayNextSentence();
  EXPECT_EQ(otherEnded, 1);
  EXPECT_EQ(ended, 0) << "the replaced conversation's end list never fires";
}

} // namespace
} // namespace game_test
