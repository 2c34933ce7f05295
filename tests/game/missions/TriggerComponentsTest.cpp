// The glue components that chain a mission's steps: trigger volumes, the one-press action
// button, delays and countdowns, lifecycle events, carried riders and the collider aid.

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/missions/ButtonEventsAssign.h"
#include "game/missions/ButtonInvoker.h"
#include "game/missions/ConditionalTriggerEvents.h"
#include "game/missions/DelayTriggerEvent.h"
#include "game/missions/EventTriggers.h"
#include "game/missions/EventTriggersDelay.h"
#include "game/missions/GenerateColliders.h"
#include "game/missions/LookAtTrigger.h"
#include "game/missions/MakeChildEvent.h"
#include "game/missions/TriggerEvents.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// Listeners append a word to the journal, so a test can compare how often and in what order events
// fired. The first test walks the player through the volume; the others that need an entry or exit
// call the handlers directly with the player's collider.
class TriggerComponentsTest : public PlayerFixture {
protected:
  // The level with its HUD and the player, and a 2 m trigger volume "Volume" at z = 4.
  tq::GameObject& Build() {
    tq::Scene& scene = NewScene();
    BuildLevel(scene);
    AddHud();
    volume = &scene.CreateObject("Volume");
    volume->GetTransform().SetPosition({0, 1, 4});
    auto& box = volume->AddComponent<tq::BoxCollider>();
    box.size = {2, 2, 2};
    box.isTrigger = true;
    return *volume;
  }
  // The text is captured by value because the listener is called long after Note has returned.
  void Note(tq::EventList& list, const std::string& what) {
    list.AddListener([this, what] { journal.push_back(what); });
  }
  tq::Collider& PlayerCollider() { return *player->GetComponent<tq::Collider>(); }

  tq::GameObject* volume = nullptr;
  std::vector<std::string> journal;
};

TEST_F(TriggerComponentsTest, WalkingThroughAVolumeFiresEnterThenExit) {
  auto& events = Build().AddComponent<TriggerEvents>();
  Note(events.OnTriggerEnterEvent, "enter");
  Note(events.OnTriggerExitEvent, "exit");
  Start();
  Stick(0, 1, 150);
  Step(150);
  // The "exit" entry also proves that the walk went right through; stopping inside would leave
  // "enter" alone.
  EXPECT_EQ(journal, (std::vector<std::string>{"enter", "exit"}));
}

// Events fire once for each matching entry in the list, not once per collider. {"Player",
// "Player"} gives two enters and two exits, so the journal holds 2 * 2 = 4 words.
TEST_F(TriggerComponentsTest, TagsAreCountedPerEntry) {
  struct Row {
    std::vector<std::string> tags;
    std::string playerTag;
    int fires;
  };
  const Row rows[] = {{{"Player"}, "Player", 1},
                      {{"Player", "Player"}, "Player", 2},
                      {{"Car", "Player"}, "Player", 1},
                      {{"Player"}, "Untagged", 0},
                      {{"NoSuchTag"}, "Player", 0}};
  auto& events = Build().AddComponent<TriggerEvents>();
  Note(events.OnTriggerEnterEvent, "enter");
  Note(events.OnTriggerExitEvent, "exit");
  Start();
  for (const Row& row : rows) {
    journal.clear();
    // Both the list and the player's tag change after Start, so the handlers have to compare them
    // at the time of the call.
    events.TriggerTags = row.tags;
    player->SetTag(row.playerTag);
    events.OnTriggerEnter(PlayerCollider());
    events.OnTriggerExit(PlayerCollider());
    EXPECT_EQ(static_cast<int>(journal.size()), 2 * row.fires) << row.tags.size() << " " << row.playerTag;
  }
}

TEST_F(TriggerComponentsTest, LeavingHidesTheOfferedActionButtonEvenUnpressed) {
  tq::GameObject& v = Build();
  auto& events = v.AddComponent<TriggerEvents>();
  auto& assign = v.AddComponent<ButtonEventsAssign>();
  Note(assign.OnButtonClick, "click");
  Start();
  // Only the entry is wired up here, so the hiding on exit has to come from OnTriggerExit itself.
  events.OnTriggerEnterEvent.AddListener([&assign] { assign.AssignEvents(); });
  ASSERT_FALSE(hud.action->GetGameObject().ActiveSelf()) << "the HUD hides it at set-up";
  events.OnTriggerEnter(PlayerCollider());
  EXPECT_EQ(assign.Button.Get(), hud.action) << "the HUD's action button by default";
  EXPECT_TRUE(hud.action->GetGameObject().ActiveSelf());
  events.OnTriggerExit(PlayerCollider());
  EXPECT_FALSE(hud.action->GetGameObject().ActiveSelf());
  EXPECT_TRUE(journal.empty());
}

// A press runs OnButtonClick first and the conditional event second, and leaves the button hidden
// without its run-time listeners. That is why each further press needs a new AssignEvents.
TEST_F(TriggerComponentsTest, TheActionButtonWorksOncePerAssignment) {
  tq::GameObject& v = Build();
  auto& assign = v.AddComponent<ButtonEventsAssign>();
  auto& relay = v.AddComponent<ConditionalTriggerEvents>();
  Note(assign.OnButtonClick, "click");
  Note(relay.OnTriggerEvent, "relay");
  Start();
  hud.action->onClick.AddEntry({}); // a configured entry with no target does nothing but stays
  assign.AddConditionalEvent(&relay);
  assign.AssignEvents();
  hud.action->onClick.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"click", "relay"}));
  EXPECT_FALSE(hud.action->GetGameObject().ActiveSelf());
  EXPECT_EQ(hud.action->onClick.ListenerCount(), 0u);
  EXPECT_EQ(hud.action->onClick.Entries().size(), 1u) << "configured entries stay";
  hud.action->onClick.Invoke();
  EXPECT_EQ(journal.size(), 2u) << "a second press does nothing until the next assignment";
  // With the relay taken out, the next press adds "click" alone to the journal.
  assign.RemoveConditionalEvent();
  assign.AssignEvents();
  assign.AssignEvents(); // assigning twice still gives one click
  hud.action->onClick.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"click", "relay", "click"}));
}

TEST_F(TriggerComponentsTest, AButtonInvokerPressesAnotherButtonWhateverItsState) {
  tq::GameObject& v = Build();
  auto& invoker = v.AddComponent<ButtonInvoker>();
  Start();
  invoker.Button = hud.action;
  int clicks = 0;
  hud.action->onClick.AddListener([&clicks] { ++clicks; });
  // The invoker fires onClick in spite of this flag.
  hud.action->interactable = false;
  invoker.OnClickInvokeButtton();
  EXPECT_EQ(clicks, 1);
}

TEST_F(TriggerComponentsTest, ACountdownShowsWholeSecondsAndFiresTheFrameAfterZero) {
  tq::GameObject& v = Build();
  auto& delay = v.AddComponent<DelayTriggerEvent>();
  tq::Text& label = tq::Scene::CreateChild(v, "Timer").AddComponent<tq::Text>();
  // Hidden at the start, so the countdown itself has to bring the label up.
  label.GetGameObject().SetActive(false);
  delay.TimerText = &label;
  Note(delay.Events, "fired");
  Start();
  std::vector<std::string> shown;
  delay.TriggerEvent(3.0f);
  // 160 frames of 0.02 s make 3.2 s, just over the 3 s countdown, so an event that never fires
  // ends the loop and fails the test.
  for (int i = 0; i < 160 && journal.empty(); ++i) {
    // Sampled before the frame steps, so the label is seen as TriggerEvent left it. Repeated texts
    // are dropped, leaving one entry per change; "0" in the list means zero was on screen before
    // the event fired.
    if (label.GetGameObject().ActiveSelf() && (shown.empty() || shown.back() != label.GetText()))
      shown.push_back(label.GetText());
    Step(1, 0.02f);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
  EXPECT_EQ(journal.size(), 1u);
  EXPECT_FALSE(label.GetGameObject().ActiveSelf());
}

TEST_F(TriggerComponentsTest, AZeroDelayFiresInsideTheCallWithALabelAndNextFrameWithout) {
  tq::GameObject& v = Build();
  auto& delay = v.AddComponent<DelayTriggerEvent>();
  Note(delay.Events, "fired");
  Start();
  delay.TriggerEvent(0.0f);
  EXPECT_TRUE(journal.empty());
  Step(1);
  EXPECT_EQ(journal.size(), 1u);
  // The text sits on the volume itself this time, so hiding the label's object hides the volume
  // too. No frame is stepped before the second "fired" is counted.
  tq::Text& label = v.AddComponent<tq::Text>();
  delay.TimerText = &label;
  delay.TriggerEvent(0.0f);
  EXPECT_EQ(journal.size(), 2u);
  EXPECT_FALSE(v.ActiveSelf()) << "the label's object (here the volume) is hidden";
}

TEST_F(TriggerComponentsTest, DelayedEnableEventsAreCancelledByDisabling) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  tq::GameObject& step = scene.CreateObject("Step");
  // Inactive before the component is added, so the delay cannot begin until the test switches the
  // object on.
  step.SetActive(false);
  auto& delayed = step.AddComponent<EventTriggersDelay>();
  delayed.EnableDelay = 0.5f;
  Note(delayed.OnEnableEvent, "fired");
  Start();
  step.SetActive(true);
  Step(10);
  step.SetActive(false);
  // Ten frames were too few for the delay, but these 40 would be plenty, as 26 are enough below;
  // an empty journal means the wait was dropped, not merely unfinished.
  Step(40);
  EXPECT_TRUE(journal.empty());
  step.SetActive(true);
  Step(26);
  EXPECT_EQ(journal.size(), 1u);
}

TEST_F(TriggerComponentsTest, LifecycleEventsFireAtEachStep) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  tq::GameObject& object = scene.CreateObject("Events");
  auto& events = object.AddComponent<EventTriggers>();
  Note(events.OnAwakeEvent, "awake");
  Note(events.OnEnableEvent, "enable");
  Note(events.OnStartEvent, "start");
  Note(events.OnDisableEvents, "disable");
  Start();
  object.SetActive(false);
  object.SetActive(true);
  // This frame gives a second "start" its chance to appear; switching off and on adds only
  // "disable" and "enable".
  Step(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"awake", "enable", "start", "disable", "enable"}));
}

TEST_F(TriggerComponentsTest, ARiderLeavesExactlyWhereItStands) {
  tq::GameObject& v = Build();
  auto& carrier = v.AddComponent<MakeChildEvent>();
  Start();
  // Turned before the entry, so the rider's pose relative to the volume differs from its pose in
  // the world, and leaving has to keep the world one.
  v.GetTransform().SetEulerAngles({0, 30, 0});
  carrier.OnTriggerEnter(PlayerCollider());
  EXPECT_EQ(player->GetTransform().Parent(), &v.GetTransform());
  v.GetTransform().SetPosition({3, 1, 4}); // the platform moves with its rider
  // Taken while still riding, as the pose the player must keep after the exit.
  const glm::vec3 at = player->GetTransform().Position();
  const glm::quat facing = player->GetTransform().Rotation();
  EXPECT_NEAR(at.x, 3.0f, 1e-4f);
  carrier.OnTriggerExit(PlayerCollider());
  EXPECT_EQ(player->GetTransform().Parent(), nullptr);
  EXPECT_NEAR(glm::distance(player->GetTransform().Position(), at), 0.0f, 1e-5f);
  // For two unit quaternions a dot product of 1 means the same rotation.
  EXPECT_NEAR(glm::dot(player->GetTransform().Rotation(), facing), 1.0f, 1e-5f);
}

TEST_F(TriggerComponentsTest, LookersTurnOnlyAboutTheVerticalTowardsWhoEntered) {
  tq::GameObject& v = Build();
  auto& look = v.AddComponent<LookAtTrigger>();
  tq::GameObject& npc = tq::Scene::CreateChild(v, "Npc");
  look.Looker = {&npc.GetTransform()};
  Note(look.OnTriggerEnterEvent, "enter");
  Start();
  // From the volume at (0, 1, 4) the player lies in direction (4, -1, 0). Without the height that
  // is (1, 0, 0), the forward expected below; a looker that also tilted would have y near -0.24.
  player->GetTransform().SetPosition({4, 0, 4}); // to the right of the volume, and lower
  look.OnTriggerEnter(PlayerCollider());
  const glm::vec3 f = npc.GetTransform().Forward();
  EXPECT_NEAR(f.y, 0.0f, 1e-4f);
  EXPECT_NEAR(f.x, 1.0f, 1e-3f);
  EXPECT_EQ(journal, (std::vector<std::string>{"enter"}));
  look.LookAt(nullptr, &npc.GetTransform()); // nothing happens
  EXPECT_NEAR(npc.GetTransform().Forward().x, 1.0f, 1e-3f);
}

TEST_F(TriggerComponentsTest, GeneratedCollidersGoOnlyWhereNoneIsAndTheAidRemovesItself) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  tq::GameObject& shelf = scene.CreateObject("Shelf");
  shelf.AddComponent<tq::MeshRenderer>();
  tq::GameObject& box = tq::Scene::CreateChild(shelf, "Box");
  box.AddComponent<tq::MeshRenderer>();
  box.AddComponent<tq::BoxCollider>();
  auto& aid = shelf.AddComponent<GenerateColliders>();
  Start();
  // The aid removes itself during this call, so the `aid` reference must not be used afterwards.
  aid.GanerateColliders();
  EXPECT_EQ(log.Count("Add MeshCollider To Object Named Shelf"), 1);
  EXPECT_EQ(log.Count("Add MeshCollider To Object Named Box"), 0);
  EXPECT_NE(shelf.GetComponent<tq::Collider>(), nullptr);
  EXPECT_EQ(shelf.GetComponent<GenerateColliders>(), nullptr);
  // A fresh aid is needed because the first is gone. Removal also takes the collider Box had from
  // the start, not only generated ones.
  shelf.AddComponent<GenerateColliders>().RemoveColliders();
  EXPECT_EQ(shelf.GetComponent<tq::Collider>(), nullptr);
  EXPECT_EQ(box.GetComponent<tq::Collider>(), nullptr);
  EXPECT_EQ(shelf.GetComponent<GenerateColliders>(), nullptr);
}

} // namespace
} // namespace game_test
