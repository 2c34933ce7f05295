/*
 * Plays JSON input scripts through a real input system in a stepped world and checks what game
 * code would read on each frame. Run parses the script, adds the script and input systems to the
 * world and steps it; a Recorder on a probe object stores one reading per frame, and At looks
 * readings up by frame number. Tests that press UI objects build their buttons first, because a
 * script names them by scene path. Tests of touches turn on emulation before Run. The key and axis
 * tests read Input directly after each step instead of using the recorder.
 */
#include "engine/app/InputScript.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

using namespace tq;

namespace {

// Records what the game would read from the pointer each frame.
struct FrameReading {
  std::uint64_t frame = 0;
  bool down = false, held = false, up = false;
  glm::vec2 mouse{0.0f};
  std::vector<Touch> touches;
};

class Recorder : public Behaviour {
public:
  // Borrowed from the fixture and dereferenced without a check, so it must be set before the first
  // Update.
  std::vector<FrameReading>* frames = nullptr;
  void Update() override {
    FrameReading r;
    r.frame = Time::FrameCount();
    r.down = Input::GetMouseButtonDown(0);
    r.held = Input::GetMouseButton(0);
    r.up = Input::GetMouseButtonUp(0);
    r.mouse = Input::MousePosition();
    for (int i = 0; i < Input::TouchCount(); ++i) r.touches.push_back(Input::GetTouch(i));
    frames->push_back(r);
  }
};

class InputScriptRunTest : public tq::test::WorldFixture {
protected:
  // Fixes the screen at 800 by 600, so the centre that button offsets count from is pixel (400,
  // 300).
  InputScriptRunTest() {
    Screen::Set(800, 600, 96.0f);
    GameObject& probe = ActiveScene().CreateObject("Probe");
    probe.AddComponent<Recorder>().frames = &readings;
  }
  // Runs before the fixture's members are destroyed, so the world lets go of both systems while
  // they still exist. The Recorder also points at `readings`, which is why the objects are
  // destroyed here too. m_script is null when Run was not called or its script failed to parse.
  ~InputScriptRunTest() override {
    if (m_script) world.RemoveSystem(*m_script);
    world.RemoveSystem(input);
    world.DestroyAll();
  }

  // A failed parse leaves only this function, as ASSERT_TRUE merely returns: no frame is stepped
  // and the test body goes on to report missing readings. The script ranks ahead of the input
  // system, so an event of frame N is in place when that frame's input is handled.
  void Run(const char* json, int frames) {
    auto r = InputScript::Parse(nlohmann::json::parse(json), "run.json");
    ASSERT_TRUE(r) << r.ErrorMessage();
    m_script = std::make_unique<InputScript>(std::move(r.Value()));
    world.AddSystem(*m_script, SystemRank::ScriptedInput);
    world.AddSystem(input, SystemRank::Input);
    Step(frames);
  }

  // A canvas at one pixel per unit with buttons 80×40 at offsets from the screen centre.
  GameObject& AddButton(const std::string& name, glm::vec2 offset) {
    // The canvas and HUD are made on the first call and shared afterwards, so scripts reach each
    // button as Canvas/HUD/name.
    if (!m_canvas) {
      m_canvas = &ActiveScene().CreateObject("Canvas");
      RectTransform::Ensure(*m_canvas);
      auto& canvas = m_canvas->AddComponent<Canvas>();
      canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
      canvas.scaleFactor = 1.0f;
      m_hud = &Scene::CreateChild(*m_canvas, "HUD");
      // The HUD fills the whole canvas, so a button's offset counts from the screen centre: {100,
      // -50} is pixel (400 + 100, 300 - 50).
      RectTransform::Ensure(*m_hud).Stretch();
    }
    GameObject& button = Scene::CreateChild(*m_hud, name);
    auto& rect = RectTransform::Ensure(button);
    rect.anchoredPosition = offset;
    rect.sizeDelta = {80, 40};
    return button;
  }

  // Returns a reference into `readings`, valid until the next step appends to it. A frame that was
  // not recorded fails the test but still yields an empty reading, static so that the reference
  // stays valid.
  const FrameReading& At(std::uint64_t frame) const {
    for (const auto& r : readings)
      if (r.frame == frame) return r;
    static FrameReading none;
    ADD_FAILURE() << "no reading of frame " << frame;
    return none;
  }

  InputSystem input;
  std::vector<FrameReading> readings;

private:
  std::unique_ptr<InputScript> m_script;
  GameObject* m_canvas = nullptr;
  GameObject* m_hud = nullptr;
};

TEST_F(InputScriptRunTest, ATapOnFrameNIsAMousePressOnFrameNAndAReleaseOnTheNext) {
  Run(R"([{"frame": 3, "tap": [120, 80]}])", 5);
  EXPECT_FALSE(At(2).held);
  EXPECT_TRUE(At(3).down);
  EXPECT_EQ(At(3).mouse, glm::vec2(120, 80));
  // On the release frame the button already reads as not held while `up` is true, and `up` lasts
  // for that frame alone.
  EXPECT_FALSE(At(4).held);
  EXPECT_TRUE(At(4).up);
  EXPECT_FALSE(At(5).up);
}

TEST_F(InputScriptRunTest, UnderTouchEmulationATapOnFrameNIsATouchBeganOnFrameN) {
  input.SetTouchEmulation(true);
  // Held for two frames from frame 4: it begins on 4, rests on 5 and ends on 6, which is 4 + 2.
  // The ended touch is still listed on 6 and gone on 7.
  Run(R"([{"frame": 4, "tap": [300, 200], "frames": 2}])", 8);
  EXPECT_TRUE(At(3).touches.empty());
  ASSERT_EQ(At(4).touches.size(), 1u);
  EXPECT_EQ(At(4).touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(At(4).touches[0].fingerId, 0);
  EXPECT_EQ(At(4).touches[0].position, glm::vec2(300, 200));
  EXPECT_FALSE(At(4).down) << "a phone has no mouse button";
  ASSERT_EQ(At(5).touches.size(), 1u);
  EXPECT_EQ(At(5).touches[0].phase, TouchPhase::Stationary);
  ASSERT_EQ(At(6).touches.size(), 1u);
  EXPECT_EQ(At(6).touches[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(At(7).touches.empty());
}

TEST_F(InputScriptRunTest, BackToBackTapsLiftTheFirstBeforeTheSecondLands) {
  input.SetTouchEmulation(true);
  // The later tap is listed first, yet the one of frame 2 must play first. Its lift falls on frame
  // 3, the very frame on which the other tap is due.
  Run(R"([{"frame": 3, "tap": [20, 20]}, {"frame": 2, "tap": [10, 10]}])", 6);
  // Each entry is frame:phase@x, and x tells the taps apart: 10 for the first to land, 20 for the
  // second.
  std::vector<std::string> phases;
  for (std::uint64_t f = 2; f <= 5; ++f)
    for (const Touch& t : At(f).touches)
      phases.push_back(fmt::format("{}:{}@{}", f, static_cast<int>(t.phase), t.position.x));
  // Began = 0, Ended = 3; the second landing waits one frame for the first to be seen lifting.
  EXPECT_EQ(phases, (std::vector<std::string>{"2:0@10", "3:3@10", "4:0@20", "5:3@20"}));
}

TEST_F(InputScriptRunTest, ADragMovesInEvenStepsAndLiftsTheFrameAfterItArrives) {
  input.SetTouchEmulation(true);
  Run(R"([{"frame": 2, "drag": {"from": [100, 100], "to": [300, 200], "frames": 4}}])", 8);
  EXPECT_EQ(At(2).touches.at(0).phase, TouchPhase::Began);
  for (int k = 1; k <= 4; ++k) {
    // The way from (100, 100) to (300, 200) in 4 frames is (50, 25) a frame, so k = 2 reads (200,
    // 150) on frame 4. The drag arrives on frame 6 and lifts on 7.
    const Touch& t = At(2 + k).touches.at(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved) << k;
    EXPECT_EQ(t.position, glm::vec2(100 + 50 * k, 100 + 25 * k)) << k;
    EXPECT_EQ(t.deltaPosition, glm::vec2(50, 25)) << k;
  }
  EXPECT_EQ(At(7).touches.at(0).phase, TouchPhase::Ended);
  EXPECT_EQ(At(7).touches.at(0).position, glm::vec2(300, 200));
  EXPECT_TRUE(At(8).touches.empty());
}

// Its moves are made as it runs: a drag over a hundred million frames costs no more than a short one.
TEST_F(InputScriptRunTest, AVeryLongDragStartsMovingAtOnce) {
  input.SetTouchEmulation(true);
  Run(R"([{"frame": 1, "drag": {"from": [0, 0], "to": [1000000, 0], "frames": 100000000}}])", 3);
  EXPECT_EQ(At(1).touches.at(0).phase, TouchPhase::Began);
  // One frame covers 1000000 / 100000000 = 0.01 pixels, so even the first move must be a fraction
  // of the whole drag and not a rounded zero.
  EXPECT_NEAR(At(2).touches.at(0).position.x, 0.01f, 1e-6f);
  EXPECT_NEAR(At(3).touches.at(0).position.x, 0.02f, 1e-6f);
}

TEST_F(InputScriptRunTest, AClickPressesTheCentreOfTheUiObjectOnItsFrame) {
  AddButton("Skip", {100, -50});
  Run(R"([{"frame": 2, "click": "Canvas/HUD/Skip"}])", 4);
  EXPECT_TRUE(At(2).down);
  EXPECT_EQ(At(2).mouse, glm::vec2(500, 250));
  EXPECT_TRUE(At(3).up);
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

TEST_F(InputScriptRunTest, PressAndReleaseCanSlideOffOntoAnotherObject) {
  AddButton("Joystick", {-200, 0});
  AddButton("Other", {200, 100});
  // The release finds its own target, so the pointer jumps from (200, 300) to (600, 400) on the
  // frame it lifts, having stayed down in between.
  Run(R"([{"frame": 2, "press": "Canvas/HUD/Joystick"}, {"frame": 5, "release": "Canvas/HUD/Other"}])", 6);
  EXPECT_TRUE(At(2).down);
  EXPECT_EQ(At(2).mouse, glm::vec2(200, 300));
  EXPECT_TRUE(At(4).held);
  EXPECT_TRUE(At(5).up);
  EXPECT_EQ(At(5).mouse, glm::vec2(600, 400));
}

TEST_F(InputScriptRunTest, AMissingOrInactiveObjectIsAnErrorNamingThePathAndTheFrame) {
  AddButton("Hidden", {0, 0}).SetActive(false);
  Run(R"([{"frame": 2, "click": "Canvas/HUD/Gone"}, {"frame": 4, "press": "Canvas/HUD/Hidden"},
          {"frame": 6, "release": "Canvas/HUD/Hidden"}, {"frame": 7, "tap": [5, 5]}])",
      8);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "run.json: frame 2: click of 'Canvas/HUD/Gone': no active object at 'Canvas/HUD/Gone'"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "run.json: frame 4: press of 'Canvas/HUD/Hidden'"));
  // The range covers the failed click, the failed press and the release that follows it. With no
  // press before it, that release must not produce an `up`.
  for (std::uint64_t f = 2; f <= 6; ++f) EXPECT_FALSE(At(f).down || At(f).held || At(f).up) << f;
  EXPECT_TRUE(At(7).down) << "the run goes on";
}

TEST_F(InputScriptRunTest, AReleaseOverAVanishedObjectStillLiftsThePointer) {
  GameObject& target = AddButton("Target", {0, 0});
  // Only two frames run here, so the press has happened and the release is still to come when the
  // target is switched off.
  Run(R"([{"frame": 2, "press": "Canvas/HUD/Target"}, {"frame": 4, "release": "Canvas/HUD/Target"}])", 2);
  target.SetActive(false);
  Step(2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "frame 4: release of 'Canvas/HUD/Target'"));
  EXPECT_TRUE(At(4).up);
  // With no target to move to, the pointer lifts where the press left it, at the screen centre.
  EXPECT_EQ(At(4).mouse, glm::vec2(400, 300));
}

TEST_F(InputScriptRunTest, KeysAxesAndButtonsHoldForTheirFrames) {
  Run(R"([{"frame": 2, "key": "Space", "frames": 2}, {"frame": 3, "axis": "Horizontal", "value": -0.5, "frames": 2},
          {"frame": 6, "button": "Run"}])",
      1);
  // Run has used up frame 1, so entry i describes frame i + 2. Space is down on 2, held through 3
  // and up on 4, and it also fires the Jump button. The axis holds -0.5 on frames 3 and 4, and Run
  // is pressed on 6.
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    Step();
    seen.push_back(fmt::format("{}{}{} {} {}{}", Input::GetKeyDown(Key::Space) ? "d" : "-",
                               Input::GetKey(Key::Space) ? "h" : "-", Input::GetKeyUp(Key::Space) ? "u" : "-",
                               Input::GetAxisRaw("Horizontal"), Input::GetButtonDown("Jump") ? "J" : "-",
                               Input::GetButtonDown("Run") ? "R" : "-"));
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"dh- 0 J-", "-h- -0.5 --", "--u -0.5 --", "--- 0 --", "--- 0 -R", "--- 0 --"}));
}

TEST_F(InputScriptRunTest, EventsOfFramesAlreadyPastRunAtOnceInOrder) {
  Step(5); // the script joins a run in progress
  // The press of W was due on frame 2 and its release on 3, both before the script joined. The
  // single step here is frame 6, which must apply both, while S waits for frame 7.
  Run(R"([{"frame": 2, "key": "W", "frames": 1}, {"frame": 7, "key": "S"}])", 1);
  EXPECT_TRUE(Input::GetKeyDown(Key::W)) << "frame 6 applies the overdue press and release";
  EXPECT_TRUE(Input::GetKeyUp(Key::W));
  EXPECT_FALSE(Input::GetKeyDown(Key::S));
  Step();
  EXPECT_TRUE(Input::GetKeyDown(Key::S));
}

} // namespace
