// Recording a session's input: every device event comes back from the written script as it
// went in, on the frame that applied it, with the run's seed, frame delta and last frame.

#include "engine/app/InputRecorder.h"

#include "engine/app/DeviceEventJson.h"
#include "engine/app/InputScript.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "tests/support/WorldFixture.h"

#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tq;

namespace {

using Kind = InputSystem::RecordedEvent::Kind;

// Callers set only the fields their kind of event uses, and the rest stay at the defaults. The
// round trip below compares every field, so a reader that fills in something extra fails as well.
InputSystem::RecordedEvent Event(Kind kind, int id = 0, glm::vec2 at = {}, bool down = false, float value = 0) {
  InputSystem::RecordedEvent e;
  e.kind = kind;
  e.id = id;
  e.position = at;
  e.down = down;
  e.value = value;
  return e;
}

TEST(DeviceEventJson, EveryDeviceEventReadsBackAsItWasWritten) {
  // Most values differ from the defaults, so a field lost in writing shows up. The axis value
  // -0.25 is exact in binary, which lets the comparison below be exact.
  const InputSystem::RecordedEvent events[] = {Event(Kind::TouchBegin, 2, {10, 20}),
                                               Event(Kind::TouchMove, 2, {11, 21}),
                                               Event(Kind::TouchEnd, 2, {12, 22}),
                                               Event(Kind::TouchCancel, 1, {1, 2}),
                                               Event(Kind::MouseMove, 0, {640, 360}),
                                               Event(Kind::MouseButton, 2, {}, true),
                                               Event(Kind::Scroll, 0, {0, -1}),
                                               Event(Kind::Key, static_cast<int>(Key::LeftShift), {}, true),
                                               Event(Kind::PadAxis, 3, {}, false, -0.25f),
                                               Event(Kind::PadButton, 11, {}, true),
                                               Event(Kind::PadRemoved),
                                               Event(Kind::FocusLost)};
  for (const auto& e : events) {
    const auto written = DeviceEventJson::Write(e);
    ASSERT_TRUE(written) << static_cast<int>(e.kind);
    auto read = DeviceEventJson::Read(*written);
    ASSERT_TRUE(read) << written->dump() << ": " << read.ErrorMessage();
    EXPECT_EQ(read->kind, e.kind) << written->dump();
    EXPECT_EQ(read->id, e.id) << written->dump();
    EXPECT_EQ(read->position, e.position) << written->dump();
    EXPECT_EQ(read->down, e.down) << written->dump();
    EXPECT_EQ(read->value, e.value) << written->dump();
  }
}

// The input system is a member while the world belongs to the base class and outlives it, so the
// destructor has to take the system out of the world.
class InputRecorderTest : public tq::test::WorldFixture {
protected:
  InputRecorderTest() { world.AddSystem(input, SystemRank::Input); }
  ~InputRecorderTest() override {
    world.RemoveSystem(input);
    if (script) world.RemoveSystem(*script);
  }
  InputSystem input;
  std::unique_ptr<InputScript> script;
  tq::test::TempFolder folder;
};

TEST_F(InputRecorderTest, ARecordingReplaysTheSameInputFrameByFrame) {
  InputRecorder recorder(folder.Path() / "rec.json", 77, 0.02f);
  recorder.Attach(input);
  std::vector<std::string> live;
  // Turns the input state of one frame into a line of text: frame number, W, left mouse button,
  // touch count, horizontal axis and Jump. The replay builds its lines in the same format, so two
  // whole runs can be compared as lists.
  auto read = [&] {
    live.push_back(fmt::format("{} {} {} {} {:.2f} {}", Time::FrameCount(), Input::GetKey(Key::W),
                               Input::GetMouseButton(0), Input::TouchCount(), Input::GetAxis("Horizontal"),
                               Input::GetButton("Jump")));
  };
  // The first frame has no input, so the recording must also keep the events from arriving too
  // early.
  Step(1);
  read();
  // Events injected between two steps are applied by the next one, so these belong to frame 2.
  input.InjectKey(Key::W, true);
  input.InjectMouseMove({100, 200});
  input.InjectMouseButton(0, true);
  Step(1);
  read();
  // The returned id has to be kept, since the later move and end must name the same finger.
  const int finger = input.InjectTouchBegin({300, 300});
  input.InjectGamepadAxis(GamepadAxis::LeftX, 0.9f);
  input.InjectButton("Jump", 2);
  Step(1);
  read();
  input.InjectTouchMove(finger, {320, 300});
  input.InjectKey(Key::W, false);
  Step(1);
  read();
  input.InjectTouchEnd(finger, {330, 300});
  input.InjectMouseButton(0, false);
  input.InjectGamepadAxis(GamepadAxis::LeftX, 0.0f);
  Step(1);
  read();
  // One more frame without new events makes 6 the last frame and shows that the replay also comes
  // to rest after the releases.
  Step(1);
  read();
  recorder.Detach(input);
  // The current frame count, 6, is stored as the end of the recording; it comes back below as
  // EndFrame and later ends the replay.
  ASSERT_TRUE(recorder.Write(Time::FrameCount()));

  auto loaded = InputScript::Load(folder.Path() / "rec.json");
  ASSERT_TRUE(loaded) << loaded.ErrorMessage();
  EXPECT_EQ(loaded->Seed(), 77u);
  EXPECT_FLOAT_EQ(*loaded->FrameDelta(), 0.02f);
  EXPECT_EQ(loaded->EndFrame(), 6u);

  // A second world replays the script and reads the same input on the same frames.
  tq::World replay;
  // The replay is read from this object and its own world's clock, not through the static Input
  // and Time calls, so its lines cannot pick up state from the first world.
  InputSystem again;
  script = std::make_unique<InputScript>(std::move(loaded.Value()));
  replay.AddSystem(*script, SystemRank::ScriptedInput);
  replay.AddSystem(again, SystemRank::Input);
  std::vector<std::string> replayed;
  // The script should ask to quit on frame 6, and the limit of 10 only stops a replay that never
  // ends. A seventh line would already make the lists differ, since live has six.
  for (int i = 0; i < 10 && !replay.QuitRequested(); ++i) {
    replay.RunFrame(0.02f);
    replayed.push_back(fmt::format("{} {} {} {} {:.2f} {}", replay.GetClock().frameCount, again.KeyHeld(Key::W),
                                   again.MouseButton(0), again.Touches().size(), again.Axis("Horizontal"),
                                   again.Button("Jump")));
  }
  // Locals are destroyed in reverse order, so the input system would go before the world that
  // still lists it; both systems are therefore removed first.
  replay.RemoveSystem(again);
  replay.RemoveSystem(*script);
  // The script was added to the replay world and not to the fixture's, so it is cleared here to
  // keep the fixture's destructor from removing it there.
  script.reset();
  EXPECT_EQ(replayed, live);
  EXPECT_TRUE(replay.QuitRequested()) << "the script ends the run on the recorded last frame";
}

} // namespace
