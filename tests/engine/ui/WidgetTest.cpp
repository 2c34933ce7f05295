/*
 * Drives sliders, toggles and buttons from code and checks their values, change lists and visuals.
 * Most tests build a widget on a fresh canvas, call its setters and compare what was stored, what
 * a Recorder or a listener heard and where the driven rectangles ended up. The slider and toggle
 * tests read results straight after the call, without running a frame, while the tint test steps
 * the world between states.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/Recorder.h"
#include "tests/engine/ui/UiFixture.h"

#include <limits>

namespace tq::test {
namespace {

class WidgetTest : public UiFixture {
protected:
  // Runs after the base constructor has registered the UI types, and before a test adds its first
  // Recorder.
  WidgetTest() { Recorder::Register(); }

  // The range is written straight to the fields, not through the setters, so the starting value is
  // not touched here. Each call adds a canvas of its own, which lets a test ask for many sliders
  // in one scene. The box spans 100 to 500 across, which the rectangle checks rely on.
  Slider& MakeSlider(float min, float max, bool whole) {
    GameObject& canvas = MakeCanvas();
    GameObject& go = MakeBox(canvas, "Slider", {100, 100}, {400, 40});
    auto& slider = go.AddComponent<Slider>();
    slider.minValue = min;
    slider.maxValue = max;
    slider.wholeNumbers = whole;
    return slider;
  }
  Recorder& MakeRecorder() { return ActiveScene().CreateObject("Recorder").AddComponent<Recorder>(); }
};

struct ClampCase {
  float min;
  float max;
  bool whole;
  float input;
  float expected;
};

TEST_F(WidgetTest, SliderClampsToItsRangeAndRoundsWholeNumbers) {
  // Rounding sends ties to the even number: 2.5 gives 2 but 3.5 gives 4. Rounded results stay in
  // range, so 12.7 ends at 10. A range of 2 to 2 leaves only 2, and a reversed range of 5 to 1
  // works as 1 to 5: 0 becomes 1 and 3 stays.
  const ClampCase cases[] = {
      {0, 1, false, 0.25f, 0.25f},
      {0, 1, false, 1.5f, 1.0f},
      {0, 1, false, -2.0f, 0.0f},
      {0, 100, false, 100.0f, 100.0f},
      {0, 10, true, 3.4f, 3.0f},
      {0, 10, true, 3.6f, 4.0f},
      {0, 10, true, 2.5f, 2.0f},
      {0, 10, true, 3.5f, 4.0f},
      {0, 10, true, 12.7f, 10.0f},
      {-5, 5, true, -7.2f, -5.0f},
      {-5, 5, false, -0.5f, -0.5f},
      {2, 2, false, 9.0f, 2.0f},
      {5, 1, false, 0.0f, 1.0f},
      {5, 1, false, 3.0f, 3.0f},
      {0, 1, false, std::numeric_limits<float>::infinity(), 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "] whole " << c.whole << " set " << c.input);
    Slider& slider = MakeSlider(c.min, c.max, c.whole);
    slider.SetValue(c.input);
    EXPECT_FLOAT_EQ(slider.Value(), c.expected);
    EXPECT_FLOAT_EQ(slider.value, c.expected); // stored clamped too
  }
}

// Change is judged after clamping: 25 is stored as 10 and fires, then 11 also clamps to 10 and
// stays silent. Entries run in the order they were added, so Float comes before Hit each time.
TEST_F(WidgetTest, SliderChangeListFiresOncePerRealChangeWithTheValue) {
  Slider& slider = MakeSlider(0, 10, false);
  Recorder& rec = MakeRecorder();
  // The last argument marks the entry as dynamic: it receives the slider's value, while the Hit
  // entry takes no argument.
  slider.onValueChanged.AddEntry(rec.Entry("Float", ArgKind::Float, {}, true));
  slider.onValueChanged.AddEntry(rec.Entry("Hit", ArgKind::None));
  std::vector<float> heard;
  // std::get throws if the list passes anything but a float, so this also pins the argument's
  // type.
  slider.onValueChanged.AddListener([&](const Arg& a) { heard.push_back(std::get<float>(a)); });

  slider.SetValue(4.5f);
  slider.SetValue(4.5f);  // same value: nothing
  slider.SetValue(25.0f); // clamped to 10
  slider.SetValue(11.0f); // still 10: nothing
  slider.SetValueWithoutNotify(3.0f);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"Float(4.5)", "Hit", "Float(10)", "Hit"}));
  EXPECT_EQ(heard, (std::vector<float>{4.5f, 10.0f}));
  EXPECT_FLOAT_EQ(slider.Value(), 3.0f);
}

// Lowering the maximum to 5 pulls 8 down and fires; raising it to 20 does not bring 8 back.
// Turning whole numbers on leaves 5 as it is, 6.4 is then stored as 6, and turning them off keeps
// 6. So two changes are heard.
TEST_F(WidgetTest, SliderRangeChangesReclampAndRefuseNaN) {
  Slider& slider = MakeSlider(0, 10, false);
  slider.SetValue(8.0f);
  std::vector<float> heard;
  // Added after the value was set to 8, so that change is not in the list.
  slider.onValueChanged.AddListener([&](const Arg& a) { heard.push_back(std::get<float>(a)); });
  slider.SetMaxValue(5.0f);
  slider.SetMaxValue(20.0f); // the value stays 5
  slider.SetWholeNumbers(true);
  slider.SetValue(6.4f);
  slider.SetWholeNumbers(false);
  // NaN is unequal to everything, itself included, so a plain comparison with the old value would
  // always call it a change. It must be refused with a warning, leaving 6 in place and the
  // listener silent.
  slider.SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(heard, (std::vector<float>{5.0f, 6.0f}));
  EXPECT_FLOAT_EQ(slider.Value(), 6.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused a value that is not a number"));
}

TEST_F(WidgetTest, SliderConfiguredOutOfRangeReadsClampedFromTheStart) {
  Slider& slider = MakeSlider(0, 100, true);
  slider.value = 140.6f; // as a scene file might set it, before the slider ran
  // The raw field still got 140.6, so the clamping has to happen on reading; no setter or frame
  // has run in between.
  EXPECT_FLOAT_EQ(slider.Value(), 100.0f);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1.0f);
}

TEST_F(WidgetTest, SliderFillAndHandleFollowTheValue) {
  Slider& slider = MakeSlider(0, 4, false);
  // Stretched over the whole slider, so shares of the value are measured along its 400 pixels,
  // from x = 100 to 500.
  GameObject& area = MakeRect(slider.GetGameObject(), "Fill Area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  GameObject& fill = MakeRect(area, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  // Its 20 pixels of width come on top of the anchors and are centred on them by the pivot, so the
  // handle reaches 10 pixels to either side of the value's position.
  GameObject& handle = MakeRect(area, "Handle", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {20, 0}});
  slider.fillRect = Ref<RectTransform>(fill.GetComponent<RectTransform>());
  slider.handleRect = Ref<RectTransform>(handle.GetComponent<RectTransform>());
  // 1 of 4 is a quarter, so the fill is 100 wide and the handle is centred on x = 200, starting at
  // 190.
  slider.SetValue(1.0f);
  ExpectRectNear(ScreenRectOf(fill), {100, 100, 100, 40});
  ExpectRectNear(ScreenRectOf(handle), {190, 100, 20, 40});

  // From the right, 3 of 4 takes 300 pixels back from x = 500, so the fill starts at 200. The
  // handle's centre falls on 200 again, which is why its expected rectangle is the same as before.
  slider.direction = SliderDirection::RightToLeft;
  slider.SetValue(3.0f);
  ExpectRectNear(ScreenRectOf(fill), {200, 100, 300, 40});
  ExpectRectNear(ScreenRectOf(handle), {190, 100, 20, 40});

  // A Filled image as fill keeps its rectangle and shows the share through its fill amount.
  auto& image = fill.AddComponent<UiImage>();
  // The fill was 300 wide after the last step, so the check below also shows that it is stretched
  // back to the full 400 while 2 of 4 goes into the fill amount as 0.5.
  image.type = ImageType::Filled;
  slider.direction = SliderDirection::LeftToRight;
  slider.SetValue(2.0f);
  EXPECT_FLOAT_EQ(image.fillAmount, 0.5f);
  ExpectRectNear(ScreenRectOf(fill), {100, 100, 400, 40});
}

TEST_F(WidgetTest, ToggleChangeListGetsTheNewValueOnlyWhenItChanges) {
  GameObject& canvas = MakeCanvas();
  GameObject& go = MakeBox(canvas, "Switch", {0, 0}, {80, 40});
  GameObject& mark = MakeBox(go, "Mark", {0, 0}, {40, 40});
  auto& toggle = go.AddComponent<Toggle>();
  toggle.graphic = Ref<Graphic>(mark.GetComponent<Graphic>());
  Recorder& rec = MakeRecorder();
  toggle.onValueChanged.AddEntry(rec.Entry("Bool", ArgKind::Bool, {}, true));
  // Not dynamic: it passes its stored true whatever the toggle's new value is. That is why
  // switching off records Bool(false) and then Bool(true).
  toggle.onValueChanged.AddEntry(rec.Entry("Bool", ArgKind::Bool, Arg{true}, false));

  toggle.SetIsOn(true); // already on
  toggle.SetIsOn(false);
  EXPECT_FLOAT_EQ(mark.GetComponent<Graphic>()->RendererAlpha(), 0.0f);
  toggle.Flip();
  // Silent for the list, but the mark must still be hidden, as the last check shows.
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"Bool(false)", "Bool(true)", "Bool(true)", "Bool(true)"}));
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_FLOAT_EQ(mark.GetComponent<Graphic>()->RendererAlpha(), 0.0f);
}

// Walks one button through normal, disabled, pressed and back to normal. The pressed and disabled
// colours are set to different values so that one cannot pass for the other.
TEST_F(WidgetTest, TransitionTintsTheTargetGraphicByState) {
  GameObject& canvas = MakeCanvas();
  GameObject& go = MakeBox(canvas, "Button", {0, 0}, {100, 100});
  auto& button = go.AddComponent<Button>();
  button.colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
  button.colors.disabledColor = {0.2f, 0.2f, 0.2f, 0.4f};
  Graphic& image = *go.GetComponent<Graphic>();
  Step();
  EXPECT_EQ(image.TransitionTint(), button.colors.normalColor);
  button.interactable = false;
  Step();
  EXPECT_EQ(image.TransitionTint(), button.colors.disabledColor);
  button.interactable = true;
  // No separate Step is needed after enabling the button, since FingerDown runs a frame itself.
  // The touch lands in the middle of the 100 x 100 box.
  const int finger = FingerDown({50, 50});
  EXPECT_EQ(button.CurrentState(), Selectable::State::Pressed);
  EXPECT_EQ(image.TransitionTint(), button.colors.pressedColor);
  FingerUp(finger, {50, 50});
  EXPECT_EQ(image.TransitionTint(), button.colors.normalColor);
}

} // namespace
} // namespace tq::test
