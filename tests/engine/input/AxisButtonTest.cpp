/*
 * Checks how keys, gamepad, on-screen controls and injected values combine into named axes and
 * buttons. A test feeds a source, steps the world so the input system takes it in, then reads the
 * result through the static Input functions. Down and up readings last one frame, so the number of
 * steps between a press and a check matters. Axes are read raw or eased over time, and the
 * strongest source wins.
 */
#include "tests/engine/input/InputFixture.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace tq;

namespace {

class AxisButtonTest : public tq::test::InputFixture {
protected:
  // The virtual controls are static and outlive the fixture, so a value left set would push axes
  // in the next test.
  ~AxisButtonTest() override { VirtualInput::Clear(); }
};

// held needs at least one key, because the failure messages name the first.
struct KeyAxisCase {
  std::vector<Key> held;
  float horizontal;
  float vertical;
};

TEST_F(AxisButtonTest, DesktopKeysDriveTheMovementAxesAtOnceInRawReadings) {
  // Opposite keys cancel to 0. W with D gives 1 on both axes, so a diagonal isn't shortened to
  // unit length.
  const std::vector<KeyAxisCase> cases = {
      {{Key::D}, 1, 0},          {{Key::A}, -1, 0},        {{Key::A, Key::D}, 0, 0}, {{Key::RightArrow}, 1, 0},
      {{Key::LeftArrow}, -1, 0}, {{Key::W}, 0, 1},         {{Key::S}, 0, -1},        {{Key::UpArrow}, 0, 1},
      {{Key::DownArrow}, 0, -1}, {{Key::W, Key::D}, 1, 1}, {{Key::Space}, 0, 0},
  };
  for (const auto& c : cases) {
    for (Key k : c.held) input.InjectKey(k, true);
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal) << KeyName(c.held[0]);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), c.vertical) << KeyName(c.held[0]);
    // Releases the row's keys and steps once, so the next row starts with nothing held.
    for (Key k : c.held) input.InjectKey(k, false);
    Step();
  }
}

TEST_F(AxisButtonTest, GetAxisEasesKeysInAndOutAndSnapsThroughZeroOnReversal) {
  input.InjectKey(Key::D, true);
  Step(1, 0.1f);
  // Over 0.1 s the eased value moves by 0.3, a rate of 3 per second, while the raw reading is at 1
  // at once.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  // Three more steps would add up to 1.2, so the value has to stop at 1.
  Step(3, 0.1f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f) << "never beyond 1";
  input.InjectKey(Key::D, false);
  input.InjectKey(Key::A, true);
  Step(1, 0.1f);
  // Easing down from 1 would give 0.7 here; dropping to zero first and then moving one step gives
  // -0.3.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f) << "reversing starts from zero";
  input.InjectKey(Key::A, false);
  Step(1, 0.1f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-5f);
}

TEST_F(AxisButtonTest, VirtualAxisIsClampedAndNotANumberReadsZero) {
  // The NaN row matters because NaN fails every ordinary comparison and can slip through a plain
  // clamp.
  const struct {
    float in, out;
  } cases[] = {{2.5f, 1.0f}, {-3.0f, -1.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& c : cases) {
    VirtualInput::SetAxis("Horizontal", c.in);
    Step();
    // Read through GetAxis after one step: a virtual axis arrives in full, without the easing that
    // keys get.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), c.out) << c.in;
    EXPECT_FLOAT_EQ(VirtualInput::Axis("Horizontal"), c.out) << c.in;
  }
}

TEST_F(AxisButtonTest, AnAxisReadsItsStrongestSourceWhateverItsSign) {
  VirtualInput::SetAxis("Horizontal", 0.3f);
  input.InjectKey(Key::A, true);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f) << "key beats a light push";
  input.InjectKey(Key::A, false);
  VirtualInput::SetAxis("Horizontal", -0.8f);
  input.HandleEvent(PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 16384)); // about half: 0.375 after the dead zone
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -0.8f);
  VirtualInput::SetAxis("Horizontal", 0.1f);
  Step();
  // The dead zone of 0.2 is cut off and the rest stretched back to 0..1: (0.5 - 0.2) / 0.8 =
  // 0.375, now stronger than the virtual 0.1.
  EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), (16384.0f / 32767.0f - 0.2f) / 0.8f, 1e-5f);
  // Injected for one frame; its size of 0.9 beats the stick's 0.375 although it points the other
  // way.
  input.InjectAxis("Horizontal", -0.9f, 1);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -0.9f);
}

TEST_F(AxisButtonTest, GamepadStickFeedsTheAxesWithYUpAndADeadZone) {
  // SDL reports a stick pushed up as negative, so the sign is turned to make up +1. The 5000 on
  // the other axis is about 0.15, under the dead zone of 0.2.
  input.HandleEvent(PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTY, -32767));
  input.HandleEvent(PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 5000)); // inside the dead zone
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // Matches the default pad id of the fixture's event builders. No centring event is sent, so the
  // removal alone has to bring the axis to zero.
  removed.cdevice.which = 3;
  input.HandleEvent(removed);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f) << "an unplugged pad leaves nothing behind";
}

TEST_F(AxisButtonTest, GamepadFaceButtonsAreJumpAndRunAndUnpluggingReleasesThem) {
  input.HandleEvent(PadButtonEvent(SDL_CONTROLLER_BUTTON_A, true));
  Step();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_FALSE(Input::GetButton("Run"));
  input.HandleEvent(PadButtonEvent(SDL_CONTROLLER_BUTTON_B, true));
  Step();
  // Jump is still held here, but its press belongs to the frame before.
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButtonDown("Run"));
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 3;
  input.HandleEvent(removed);
  Step();
  // Unplugging acts as a release, so code waiting for the up edge isn't left with a button that
  // never ends.
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_TRUE(Input::GetButtonUp("Run"));
  EXPECT_FALSE(Input::GetButton("Run"));
}

TEST_F(AxisButtonTest, ShiftKeysHoldRunAndSpaceHoldsJump) {
  input.InjectKey(Key::RightShift, true);
  Step();
  EXPECT_TRUE(Input::GetButtonDown("Run"));
  EXPECT_FALSE(Input::GetButton("Jump"));
  input.InjectKey(Key::Space, true);
  Step();
  EXPECT_TRUE(Input::GetButton("Run"));
  EXPECT_FALSE(Input::GetButtonDown("Run"));
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
}

// Presses a virtual button from inside the frame, as the on-screen controls do.
class Presser : public FrameSystem {
public:
  std::function<void()> action;
  void OnInput(World&) override {
    if (action) action();
    // Dropped after one run, so later frames don't press the button again.
    action = nullptr;
  }
};

TEST_F(AxisButtonTest, OnScreenButtonWentDownForTheRestOfItsFrameOnly) {
  Presser presser;
  // Runs after the input system within a frame, so a press made here must still count as down in
  // that same frame.
  world.AddSystem(presser, SystemRank::Ui); // as the on-screen controls, after the devices
  presser.action = [] { VirtualInput::SetButton("Jump", true); };
  Step();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  Step();
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  presser.action = [] {
    VirtualInput::SetButton("Jump", false);
    VirtualInput::SetButton("Run", true);
    VirtualInput::SetButton("Run", false);
  };
  Step();
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButton("Jump"));
  // Run was never held at a frame boundary, so comparing held states between frames would miss it.
  EXPECT_TRUE(Input::GetButtonDown("Run")) << "a press and release in one frame is still a press";
  EXPECT_TRUE(Input::GetButtonUp("Run"));
  Step();
  EXPECT_FALSE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButtonDown("Run"));
  // The presser lives on this test's stack while the world outlives it, so it has to be removed
  // before returning.
  world.RemoveSystem(presser);
}

TEST_F(AxisButtonTest, InjectedAxisAndButtonHoldForExactlyTheirFrames) {
  input.InjectAxis("CraneVertical", 0.6f, 3);
  input.InjectButton("Jump", 2);
  std::vector<float> axis;
  std::vector<std::string> button;
  for (int i = 0; i < 5; ++i) {
    Step();
    axis.push_back(Input::GetAxis("CraneVertical"));
    // Packs each frame's three readings into letters: d for went down, h for held, u for went up.
    button.push_back(std::string(Input::GetButtonDown("Jump") ? "d" : "") + (Input::GetButton("Jump") ? "h" : "") +
                     (Input::GetButtonUp("Jump") ? "u" : ""));
  }
  EXPECT_EQ(axis, (std::vector<float>{0.6f, 0.6f, 0.6f, 0.0f, 0.0f}));
  // Two held frames, then the up edge in the third; the edge comes after the count and isn't part
  // of it.
  EXPECT_EQ(button, (std::vector<std::string>{"dh", "h", "u", "", ""}));
}

TEST_F(AxisButtonTest, GameBindingsAddNamedAxesAndButtons) {
  // The negative key comes first, so J gives -1 and L would give +1.
  input.BindAxisKeys("CraneHorizontal", Key::J, Key::L);
  input.BindButtonKey("Horn", Key::H);
  input.InjectKey(Key::J, true);
  input.InjectKey(Key::H, true);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("CraneHorizontal"), -1.0f);
  EXPECT_TRUE(Input::GetButtonDown("Horn"));
  // Also drops the bindings present from the start, which is why D no longer moves the horizontal
  // axis below.
  input.ClearBindings();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  input.InjectKey(Key::D, true);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f) << "no bindings, no key sources";
}

} // namespace

namespace {

TEST_F(AxisButtonTest, SubmitAdvancesWithSpaceReturnOrPadA) {
  // Each entry presses or releases one source, so all three go through the same sequence of
  // checks.
  const std::vector<std::function<void(bool)>> sources = {
      [this](bool down) { input.InjectKey(Key::Space, down); },
      [this](bool down) { input.InjectKey(Key::Return, down); },
      [this](bool down) { input.InjectGamepadButton(GamepadButton::A, down); },
  };
  for (size_t i = 0; i < sources.size(); ++i) {
    sources[i](true);
    Step();
    EXPECT_TRUE(Input::GetButtonDown("Submit")) << "source " << i;
    Step();
    EXPECT_FALSE(Input::GetButtonDown("Submit")) << "one press, one advance: source " << i;
    // Released before the next source takes its turn; a button still held would hide that source's
    // press.
    sources[i](false);
    Step();
    EXPECT_FALSE(Input::GetButton("Submit")) << "source " << i;
  }
}

} // namespace
