/*
 * Drives the UI with injected mouse and finger input and checks which objects react and what they
 * report. The fixture's buttons write their press, release and click events to one shared list of
 * strings, so a test can compare both the events and their order. The pointer helpers inject input
 * and step the world, so their effects can be read right after the call; tests that inject touches
 * directly step by themselves. Two derived fixtures set up a scroll view and an on-screen
 * joystick, and the last test covers buttons drawn from OnGUI.
 */
#include "engine/ui/EventSystem.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Gui.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/Recorder.h"
#include "tests/engine/ui/UiFixture.h"

namespace tq::test {
namespace {

class EventSystemTest : public UiFixture {
protected:
  EventSystemTest() { Recorder::Register(); }
  // Buttons still held release when the world goes; `events` must outlive that.
  ~EventSystemTest() override { world.DestroyAll(); }

  /// A button whose lists write "<name>.click", "<name>.press" and "<name>.release" to `events`.
  Button& MakeButton(GameObject& parent, const std::string& name, glm::vec2 corner, glm::vec2 size = {200, 100}) {
    GameObject& go = MakeBox(parent, name, corner, size);
    auto& button = go.AddComponent<Button>();
    // The name is captured by value because the listeners live on after this call returns. They
    // also hold `this`, so they must not outlast the fixture.
    button.onClick.AddListener([this, name] { events.push_back(name + ".click"); });
    button.onPress.AddListener([this, name] { events.push_back(name + ".press"); });
    button.onRelease.AddListener([this, name] { events.push_back(name + ".release"); });
    return button;
  }

  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// ---- Which target gets the pointer -------------------------------------------------------

TEST_F(EventSystemTest, TopmostTargetGetsTheClick) {
  GameObject& canvas = MakeCanvas();
  MakeButton(canvas, "Lower", {100, 100});
  MakeButton(canvas, "Upper", {150, 150}); // later sibling: drawn over Lower
  // This point lies in both buttons, and only the upper one may report anything. On the lift, the
  // release comes before the click.
  Click({160, 160});
  Click({110, 110}); // only Lower is here
  EXPECT_EQ(events,
            (Events{"Upper.press", "Upper.release", "Upper.click", "Lower.press", "Lower.release", "Lower.click"}));
}

TEST_F(EventSystemTest, HigherSortingOrderWinsOverSceneOrder) {
  // Made first, so scene order alone would put it below; its sorting order of 5 must win.
  GameObject& top = MakeCanvas("Top", 5);
  GameObject& bottom = MakeCanvas("Bottom", 0);
  MakeButton(top, "TopButton", {100, 100});
  Button& covered = MakeButton(bottom, "BottomButton", {100, 100});
  // A child of an earlier sibling still lies under a later sibling of its parent.
  GameObject& panel = MakeBox(bottom, "Panel", {500, 500}, {300, 300});
  MakeButton(panel, "PanelButton", {0, 0});
  MakeBox(bottom, "Cover", {500, 500}, {100, 100});
  Click({150, 150});
  // Hits Cover, which lies over PanelButton's corner. Cover has no button, yet it still takes the
  // click.
  Click({550, 550});
  // Hits the bare panel: PanelButton ends at y 600.
  Click({700, 700});
  EXPECT_EQ(events, (Events{"TopButton.press", "TopButton.release", "TopButton.click"}));
  // Shows that the covered button lost out by its place in the order, not because it was switched
  // off.
  EXPECT_TRUE(covered.IsInteractable());
}

TEST_F(EventSystemTest, LabelInsideAButtonPressesTheButton) {
  GameObject& canvas = MakeCanvas();
  Button& button = MakeButton(canvas, "Button", {100, 100});
  GameObject& label = MakeRect(button.GetGameObject(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  // Text made a raycast target takes the hit itself, and the press then goes up the tree to the
  // button holding it. That is why the pointer's target below is the label and not the button.
  label.AddComponent<Text>().raycastTarget = true;
  Click({150, 150});
  EXPECT_EQ(events, (Events{"Button.press", "Button.release", "Button.click"}));
  EXPECT_EQ(EventSystem::PointerTarget(PointerEvent::kMouse), &label);
}

TEST_F(EventSystemTest, GroupThatDoesNotBlockRaycastsLetsTheClickThrough) {
  GameObject& canvas = MakeCanvas();
  MakeButton(canvas, "Button", {100, 100});
  GameObject& overlay = MakeBox(canvas, "Overlay", {0, 0}, {1920, 1080}, Color::Black());
  auto& group = overlay.AddComponent<CanvasGroup>();

  Click({150, 150});
  EXPECT_TRUE(events.empty()) << "a blocking overlay takes the click";
  // Called without an id, it answers for the mouse here.
  EXPECT_EQ(EventSystem::PointerTarget(), &overlay);

  group.blocksRaycasts = false;
  Click({150, 150});
  EXPECT_EQ(events, (Events{"Button.press", "Button.release", "Button.click"}));

  // Where only the non-blocking overlay is, the pointer is over nothing.
  MouseMove({1000, 1000});
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(PointerEvent::kMouse));
}

TEST_F(EventSystemTest, NonInteractableButtonBlocksButDoesNotReact) {
  GameObject& canvas = MakeCanvas();
  MakeButton(canvas, "Below", {100, 100});
  Button& dead = MakeButton(canvas, "Dead", {100, 100});
  dead.interactable = false;
  Click({150, 150});
  EXPECT_TRUE(events.empty());
  // A button that can't be used still catches the pointer; otherwise the click would fall through
  // to Below, which would then write its events.
  EXPECT_EQ(EventSystem::PointerTarget(), &dead.GetGameObject());

  // The button's own flag is set again first, so that the silence after the next click can only
  // come from the canvas group.
  dead.interactable = true;
  auto& group = canvas.AddComponent<CanvasGroup>();
  group.interactable = false;
  Click({150, 150});
  EXPECT_TRUE(events.empty()) << "a group that is not interactable silences everything below it";

  // A group below may ignore its parents.
  auto& own = dead.GetGameObject().AddComponent<CanvasGroup>();
  own.ignoreParentGroups = true;
  Click({150, 150});
  EXPECT_EQ(events, (Events{"Dead.press", "Dead.release", "Dead.click"}));
}

TEST_F(EventSystemTest, InactiveAndDisabledObjectsAreNotHit) {
  GameObject& canvas = MakeCanvas();
  MakeButton(canvas, "Below", {100, 100});
  Button& hidden = MakeButton(canvas, "Hidden", {100, 100});
  // Three ways of being left out of the hit test, all on the same spot above Below: an inactive
  // object, a disabled graphic, and a graphic that is no raycast target.
  hidden.GetGameObject().SetActive(false);
  GameObject& off = MakeBox(canvas, "Off", {100, 100}, {200, 100});
  off.GetComponent<Graphic>()->SetEnabled(false);
  GameObject& label = MakeBox(canvas, "NoTarget", {100, 100}, {200, 100});
  label.GetComponent<Graphic>()->raycastTarget = false;
  Click({150, 150});
  EXPECT_EQ(events, (Events{"Below.press", "Below.release", "Below.click"}));
}

TEST_F(EventSystemTest, ClickNeedsTheReleaseOverTheSameButton) {
  GameObject& canvas = MakeCanvas();
  MakeButton(canvas, "A", {100, 100});
  MakeButton(canvas, "B", {400, 100});
  MouseDown({150, 150});
  MouseMove({450, 150});
  MouseUp({450, 150});
  // B gets nothing: it was not pressed, and a lift alone does not make a click.
  EXPECT_EQ(events, (Events{"A.press", "A.release"}));

  events.clear();
  MouseDown({150, 150});
  // Leaving the button and coming back before the lift still counts as a click.
  MouseMove({1000, 900});
  MouseMove({160, 160});
  MouseUp({160, 160});
  EXPECT_EQ(events, (Events{"A.press", "A.release", "A.click"}));
}

// ---- Pointers by id ----------------------------------------------------------------------

TEST_F(EventSystemTest, PointerOverIsAnsweredPerFinger) {
  GameObject& canvas = MakeCanvas();
  MakeButton(canvas, "Button", {100, 100});
  std::vector<int> fingers;
  for (int i = 0; i < 6; ++i)
    fingers.push_back(input.InjectTouchBegin(i == 3 ? glm::vec2(150, 150) : glm::vec2(1000, 900)));
  Step();
  // The checks below use 3 and 5 as literal ids, so they only mean something if ids are handed out
  // in order from 0.
  ASSERT_EQ(fingers[3], 3);
  ASSERT_EQ(fingers[5], 5);
  // The frame the fingers land, so a tap handler reading Began touches can skip UI taps.
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(3));
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(5));
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(PointerEvent::kMouse));
  // An id that belongs to no pointer is over nothing.
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(42));

  // Sliding off the button moves the answer with the finger; the lift frame still counts.
  input.InjectTouchMove(3, {1000, 900});
  input.InjectTouchMove(5, {150, 150});
  Step();
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(3));
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(5));
  input.InjectTouchEnd(5, {150, 150});
  Step();
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(5));
  // One frame after the lift the finger is forgotten, although it was last seen over the button.
  Step();
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(5));
}

TEST_F(EventSystemTest, MouseHoverCountsWithoutAButton) {
  GameObject& canvas = MakeCanvas();
  MakeButton(canvas, "Button", {100, 100});
  Step();
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject()) << "a mouse that never moved is not there";
  MouseMove({150, 150});
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  MouseMove({50, 50});
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

// ---- Press, hold and release -------------------------------------------------------------

TEST_F(EventSystemTest, HoldFiresPressOnceAndReleaseOnce) {
  GameObject& canvas = MakeCanvas();
  Button& button = MakeButton(canvas, "Hold", {100, 100});
  const int finger = FingerDown({150, 150});
  EXPECT_EQ(events, (Events{"Hold.press"}));
  EXPECT_TRUE(button.IsHeld());
  // The finger moves on by a pixel at a time from 150 to 154; small moves while held must not
  // count as new presses.
  for (int i = 0; i < 5; ++i) FingerMove(finger, {150.0f + i, 150});
  EXPECT_EQ(events, (Events{"Hold.press"}));
  FingerUp(finger, {155, 150});
  EXPECT_EQ(events, (Events{"Hold.press", "Hold.release", "Hold.click"}));
  EXPECT_FALSE(button.IsHeld());
}

TEST_F(EventSystemTest, HoldWithTwoFingersReleasesWithTheLast) {
  GameObject& canvas = MakeCanvas();
  MakeButton(canvas, "Hold", {100, 100});
  const int a = FingerDown({150, 150});
  const int b = FingerDown({160, 160});
  FingerUp(a, {150, 150});
  // The first lift clicks, but the button stays held by the other finger. The release therefore
  // comes only with the second lift, and the first click stands before it.
  EXPECT_EQ(events, (Events{"Hold.press", "Hold.click"}));
  FingerUp(b, {160, 160});
  EXPECT_EQ(events, (Events{"Hold.press", "Hold.click", "Hold.release", "Hold.click"}));
}

TEST_F(EventSystemTest, SlidingOffReleasesWithoutClickAndCancelDoesNotClick) {
  GameObject& canvas = MakeCanvas();
  MakeButton(canvas, "Hold", {100, 100});
  const int finger = FingerDown({150, 150});
  FingerMove(finger, {900, 900});
  FingerUp(finger, {900, 900});
  EXPECT_EQ(events, (Events{"Hold.press", "Hold.release"}));

  events.clear();
  const int again = FingerDown({150, 150});
  // The last argument marks the touch as cancelled. Even though it ends over the button, it gives
  // a release and no click.
  input.InjectTouchEnd(again, {150, 150}, true);
  Step();
  EXPECT_EQ(events, (Events{"Hold.press", "Hold.release"}));
}

TEST_F(EventSystemTest, DeactivatingAHeldButtonReleasesIt) {
  GameObject& canvas = MakeCanvas();
  Button& button = MakeButton(canvas, "Hold", {100, 100});
  const int finger = FingerDown({150, 150});
  button.GetGameObject().SetActive(false);
  // Checked without a step: the release comes from the deactivation itself, not from the next
  // frame's input.
  EXPECT_EQ(events, (Events{"Hold.press", "Hold.release"}));
  FingerUp(finger, {150, 150});
  // The later lift must add neither a second release nor a click.
  EXPECT_EQ(events, (Events{"Hold.press", "Hold.release"}));
}

TEST_F(EventSystemTest, NonInteractableButtonGetsNoPress) {
  GameObject& canvas = MakeCanvas();
  Button& button = MakeButton(canvas, "Hold", {100, 100});
  button.interactable = false;
  const int finger = FingerDown({150, 150});
  FingerUp(finger, {150, 150});
  EXPECT_TRUE(events.empty());
}

TEST_F(EventSystemTest, RemoveAllListenersKeepsTheConfiguredEntries) {
  GameObject& canvas = MakeCanvas();
  Button& button = MakeButton(canvas, "Button", {100, 100});
  Recorder& rec = ActiveScene().CreateObject("Recorder").AddComponent<Recorder>();
  button.onClick.AddEntry(rec.Entry("Hit", ArgKind::None));
  // The entry carries its own argument, so the recorder sees 2.5 although a click passes no value.
  button.onClick.AddEntry(rec.Entry("Float", ArgKind::Float, Arg{2.5f}));
  Click({150, 150});
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"Hit", "Float(2.5)"}));
  EXPECT_EQ(events, (Events{"Button.press", "Button.release", "Button.click"}));

  // Takes off the listener that MakeButton added in code, so the click no longer reaches `events`,
  // while the two entries still fire. The press and release lists are separate and keep theirs.
  button.onClick.RemoveAllListeners();
  events.clear();
  rec.calls.clear();
  Click({150, 150});
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"Hit", "Float(2.5)"}));
  EXPECT_EQ(events, (Events{"Button.press", "Button.release"}));
}

TEST_F(EventSystemTest, ToggleFlipsOnClick) {
  GameObject& canvas = MakeCanvas();
  GameObject& go = MakeBox(canvas, "Switch", {100, 100}, {100, 50});
  auto& toggle = go.AddComponent<Toggle>();
  std::vector<bool> heard;
  toggle.onValueChanged.AddListener([&](const Arg& a) { heard.push_back(std::get<bool>(a)); });
  Click({120, 120});
  Click({120, 120});
  toggle.interactable = false;
  Click({120, 120});
  // A new toggle starts switched on, so the first click reports false and the second true. The
  // third reports nothing because the toggle is no longer interactable.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

// ---- Dragging ----------------------------------------------------------------------------

TEST_F(EventSystemTest, SliderFollowsAPressAndADrag) {
  GameObject& canvas = MakeCanvas();
  GameObject& go = MakeBox(canvas, "Slider", {100, 100}, {400, 40});
  auto& slider = go.AddComponent<Slider>();
  slider.maxValue = 10.0f;
  slider.wholeNumbers = true;
  const int finger = FingerDown({200, 120}); // a quarter along: 2.5, rounded to even
  EXPECT_FLOAT_EQ(slider.Value(), 2.0f);
  FingerMove(finger, {403, 120}); // three pixels: no threshold for sliders
  // 303 of the 400 px along is 7.575 of 10, which rounds to 8.
  EXPECT_FLOAT_EQ(slider.Value(), 8.0f);
  FingerMove(finger, {1500, 500}); // far past the end
  // Held at the maximum. The finger is far above the slider too, but a drag belongs to the control
  // it began on.
  EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
  FingerUp(finger, {1500, 500});
  FingerMove(FingerDown({1000, 1000}), {120, 120}); // a drag that began elsewhere moves nothing
  EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
}

class ScrollTest : public EventSystemTest {
protected:
  // A 300 x 200 viewport at (100, 100) holding a 300 x 500 content pinned at its top.
  ScrollTest() {
    GameObject& canvas = MakeCanvas();
    view = &MakeBox(canvas, "View", {100, 100}, {300, 200});
    scroll = &view->AddComponent<ScrollRect>();
    // Only vertical movement, and no gliding on after the lift, so positions can be compared
    // exactly; the inertia test turns gliding on again.
    scroll->horizontal = false;
    scroll->inertia = false;
    // Hangs from the view's top, so it covers screen y -200 to 300. With 500 px in a 200 px view,
    // it can scroll by 300.
    GameObject& content = MakeRect(*view, "Content", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 500}});
    scroll->content = Ref<RectTransform>(content.GetComponent<RectTransform>());
    item = &MakeButton(content, "Item", {50, 300}, {200, 100}); // 100 px from the content's top
    below = &MakeButton(content, "Below", {50, 0}, {200, 100}); // starts hidden under the view
  }
  GameObject* view = nullptr;
  ScrollRect* scroll = nullptr;
  Button* item = nullptr;
  Button* below = nullptr;
};

TEST_F(ScrollTest, DraggingAButtonScrollsTheListAndCancelsTheClick) {
  Step();
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f);
  // On Item, which covers screen y 100 to 200 before any scrolling.
  const int finger = FingerDown({200, 150});
  FingerMove(finger, {200, 155}); // under the threshold: still a press
  EXPECT_EQ(events, (Events{"Item.press"}));
  FingerMove(finger, {200, 250});
  // Once the move passes the threshold, the drag goes to the scroll view and the button lets go at
  // once. The later lift is then no click, even though the finger is still over Item.
  EXPECT_EQ(events, (Events{"Item.press", "Item.release"}));
  FingerUp(finger, {200, 250});
  EXPECT_EQ(events, (Events{"Item.press", "Item.release"}));
  EXPECT_NEAR(ScreenRectOf(item->GetGameObject()).y, 100 + 100, 1e-3)
      << "the content follows the finger from where it landed";
  // 1 is the top and 0 the bottom: 100 px of the 300 scrolled leaves two thirds.
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f - 100.0f / 300.0f, 1e-4);
}

TEST_F(ScrollTest, ContentStopsAtBothEnds) {
  const int finger = FingerDown({200, 150});
  // A pull of 750 px where only 300 are possible; the content must stop there with its lower edge
  // at the view's lower edge, y 100.
  FingerMove(finger, {200, 900});
  EXPECT_NEAR(ScreenRectOf(scroll->content->GetGameObject()).y, 100, 1e-3) << "the bottom reaches the view's bottom";
  FingerMove(finger, {200, -600});
  // Back the other way it stops where it began, with its top at the view's top, y 300.
  EXPECT_NEAR(ScreenRectOf(scroll->content->GetGameObject()).Max().y, 300, 1e-3);
  FingerUp(finger, {200, -600});
  scroll->SetVerticalNormalizedPosition(0.0f);
  EXPECT_NEAR(ScreenRectOf(scroll->content->GetGameObject()).y, 100, 1e-3);
}

TEST_F(ScrollTest, ContentOutsideTheViewportCannotBeHit) {
  // "Below" lies at y 100..200 on screen before scrolling... under the view's lower part; move
  // it fully out of the view and tap where it is.
  below->GetGameObject().GetComponent<RectTransform>()->anchoredPosition = {50, -100};
  Step();
  ASSERT_LT(ScreenRectOf(below->GetGameObject()).Max().y, 100.5f);
  Click({150, 50});
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

TEST_F(ScrollTest, WheelScrollsTheListUnderTheMouse) {
  MouseMove({200, 150});
  input.InjectScroll({0, -2}); // towards the user: further down the list
  Step();
  // Going down the list moves the content up, so its top rises above the view by two wheel steps.
  EXPECT_NEAR(ScreenRectOf(scroll->content->GetGameObject()).Max().y, 300 + 2 * scroll->scrollSensitivity, 1e-3);
}

TEST_F(ScrollTest, InertiaGlidesAfterTheDragAndSlowsDown) {
  scroll->inertia = true;
  const int finger = FingerDown({200, 150});
  // Four even moves of 15 px, one a frame, so the content has a speed when the finger lifts.
  for (int i = 1; i <= 4; ++i) FingerMove(finger, {200, 150.0f + 15 * i});
  FingerUp(finger, {200, 210});
  const float atRelease = ScreenRectOf(scroll->content->GetGameObject()).Max().y;
  Step(3);
  const float later = ScreenRectOf(scroll->content->GetGameObject()).Max().y;
  EXPECT_GT(later, atRelease + 1.0f);
  Step(300);
  // Compared with exact zero: after 300 more steps the glide must have stopped altogether, not
  // merely become very slow.
  EXPECT_EQ(scroll->Velocity(), glm::vec2(0.0f));
  // Gliding keeps to the same limit as dragging: the content's lower edge may not rise above the
  // view's, at y 100.
  EXPECT_LE(ScreenRectOf(scroll->content->GetGameObject()).y, 100.001f);
}

// ---- On-screen controls ------------------------------------------------------------------

class ControlsTest : public EventSystemTest {
protected:
  ControlsTest() {
    GameObject& canvas = MakeCanvas();
    base = &MakeBox(canvas, "Stick", {100, 100}, {300, 300});
    // Anchored at the stick's centre, (250, 250), so at rest the 80 px knob starts at (210, 210).
    GameObject& knobObject = MakeRect(*base, "Knob", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}});
    stick = &base->AddComponent<OnScreenJoystick>();
    stick->knob = Ref<RectTransform>(knobObject.GetComponent<RectTransform>());
    // Called by hand after the knob has been assigned, so that Awake finds it in place.
    stick->Awake();
    knob = &knobObject;
  }
  GameObject* base = nullptr;
  GameObject* knob = nullptr;
  OnScreenJoystick* stick = nullptr;
};

TEST_F(ControlsTest, JoystickFeedsAxesFromTheFingerThatStartedOnIt) {
  // Half is 50 px because the range is 100 px, counted from the stick's centre and not from where
  // the finger landed.
  const int finger = FingerDown({250 + 50, 250}); // half a range right of the centre
  EXPECT_NEAR(VirtualInput::Axis("Horizontal"), 0.5f, 1e-5);
  EXPECT_NEAR(VirtualInput::Axis("Vertical"), 0.0f, 1e-5);
  // The ordinary input call sees the on-screen stick as well, so game code needs no separate path
  // for it.
  EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), 0.5f, 1e-5);
  EXPECT_NEAR(CentreOf(*knob).x, 300, 1e-3);

  const int other = FingerDown({250, 350}); // lands on the stick too: ignored
  FingerMove(other, {250, 100});
  EXPECT_NEAR(VirtualInput::Axis("Horizontal"), 0.5f, 1e-5);
  EXPECT_NEAR(VirtualInput::Axis("Vertical"), 0.0f, 1e-5);

  FingerMove(finger, {250, 250 + 400}); // beyond the range, and beyond the stick
  EXPECT_NEAR(VirtualInput::Axis("Horizontal"), 0.0f, 1e-5);
  EXPECT_NEAR(VirtualInput::Axis("Vertical"), 1.0f, 1e-5);
  // The knob stops at the edge of the range, although the finger is 400 px from the centre.
  EXPECT_NEAR(CentreOf(*knob).y, 250 + stick->movementRange, 1e-3);

  FingerMove(finger, {250 + 300, 250 + 300}); // diagonal: length capped at 1
  // The length is what is capped, not each axis alone: 300 px both ways would otherwise give (1,
  // 1), which is longer than 1.
  EXPECT_NEAR(glm::length(stick->Value()), 1.0f, 1e-5);

  FingerUp(finger, {550, 550});
  EXPECT_FLOAT_EQ(VirtualInput::Axis("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(VirtualInput::Axis("Vertical"), 0.0f);
  // The second finger is still down at this point and must not take the stick over.
  ExpectRectNear(ScreenRectOf(*knob), {210, 210, 80, 80});
  FingerUp(other, {250, 100});
}

TEST_F(ControlsTest, DisablingTheJoystickCentresIt) {
  FingerDown({250, 300});
  EXPECT_NEAR(VirtualInput::Axis("Vertical"), 0.5f, 1e-5);
  stick->SetEnabled(false);
  // No step and no lift in between: disabling alone has to clear the axis, or it would stay at 0.5
  // with nothing left to reset it.
  EXPECT_FLOAT_EQ(VirtualInput::Axis("Vertical"), 0.0f);
  ExpectRectNear(ScreenRectOf(*knob), {210, 210, 80, 80});
}

TEST_F(ControlsTest, OnScreenButtonHoldsTheNamedButton) {
  // The canvas that the fixture's constructor made, found by its default name.
  GameObject& canvas = *ActiveScene().Find("Canvas");
  GameObject& go = MakeBox(canvas, "JumpButton", {1500, 100}, {200, 200});
  go.AddComponent<OnScreenButton>().buttonName = "Jump";
  const int finger = FingerDown({1600, 200});
  // Down and up are true for a single frame each, while the held state lasts from one to the
  // other. The extra Step below moves past the frame of the press.
  EXPECT_TRUE(VirtualInput::ButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  Step();
  EXPECT_TRUE(VirtualInput::Button("Jump"));
  EXPECT_FALSE(VirtualInput::ButtonDown("Jump"));
  FingerUp(finger, {1600, 200});
  EXPECT_TRUE(VirtualInput::ButtonUp("Jump"));
  EXPECT_FALSE(VirtualInput::Button("Jump"));
}

// ---- Immediate-mode buttons --------------------------------------------------------------

class GuiPanel : public Behaviour {
public:
  std::vector<bool> results;
  void OnGUI() override { results.push_back(Gui::Button({700, 150, 500, 70}, "Show_Ads")); }
};

TEST_F(EventSystemTest, ImmediateButtonIsTrueInTheFrameOfTheClick) {
  auto& panel = ActiveScene().CreateObject("Panel").AddComponent<GuiPanel>();
  // GUI y runs down from the top: the button covers screen y 1080-220 .. 1080-150.
  const glm::vec2 inside(900, 1080 - 180);
  // Each of these six calls runs one frame and so adds one result. Only the second, a lift inside
  // after a press inside, may be true; a pair with either half outside gives false.
  MouseDown(inside);
  MouseUp(inside);
  MouseDown(inside);
  MouseUp({900, 500}); // released outside
  MouseDown({900, 500});
  MouseUp(inside); // pressed outside
  EXPECT_EQ(panel.results, (std::vector<bool>{false, true, false, false, false, false}));

  // It is drawn over the canvases: a background quad at its place.
  const auto& quads = ui.DrawList().Quads();
  // The test makes no canvas, so the first quad in the list is the button's background.
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads.front().min, glm::vec2(700, 1080 - 220));
  EXPECT_EQ(quads.front().max, glm::vec2(1200, 1080 - 150));
  EXPECT_GT(quads.size(), 1u) << "and its label";
}

} // namespace
} // namespace tq::test
