#pragma once
// Timed input for automation (--input FILE): replays presses, taps, drags, keys and axis holds
// through the real input layer, so tests and the automatic player take exactly the paths a person
// does (the UI event system sees a pointer, the game sees keys and axes).
//
// The file is a JSON list of events. Each has "frame" (the world's frame number; the first frame
// of the run is 1) and exactly one action; "comment" (any text) is ignored.
//
//   {"frame": 30, "click": "Canvas/HUD/Skip"}               press and release a UI object
//   {"frame": 30, "click": "Canvas/HUD/Skip", "frames": 5}  ... held 5 frames (default 1)
//   {"frame": 40, "press": "Canvas/HUD/Joystick"}           put the pointer down on a UI object
//   {"frame": 45, "release": "Canvas/HUD/Joystick"}         lift it over a UI object (pairs with
//                                                            the press before it; the object may
//                                                            differ, to slide off a button)
//   {"frame": 50, "tap": [640, 360]}                        tap a screen point, "frames" as click
//   {"frame": 60, "drag": {"from": [100, 100], "to": [300, 100], "frames": 10}}
//                                                            down at "from" on frame 60, moving to
//                                                            reach "to" on frame 70, up on frame 71
//   {"frame": 70, "key": "Space", "frames": 5}              hold a key (names as in Key.h)
//   {"frame": 80, "axis": "Horizontal", "value": 1.0, "frames": 30}
//                                                            hold a named axis at -1..1
//   {"frame": 90, "button": "Jump", "frames": 2}            hold a named button
//   {"frame": 95, "answer": "rate"}                         answer the next native dialog (rate,
//                                                            later, decline, yes, no, ok) without
//                                                            showing it
//
// Recorded sessions (--record FILE) are written as device events, replayed as they stand (no
// hold checks), and three settings of the run:
//   {"frame": 1, "seed": 12345}                             the random seed (unless --seed)
//   {"frame": 1, "dt": 0.0166667}                           every frame's delta (unless --dt)
//   {"frame": 900, "end": true}                             the run quits after this frame
//   {"frame": 31, "device": {"mouseMove": [640, 360]}}      the pointer moved there
//   {"frame": 31, "device": {"mouseButton": 0, "down": true}}    0 left, 1 right, 2 middle
//   {"frame": 32, "device": {"scroll": [0, 1]}}
//   {"frame": 40, "device": {"key": "W", "down": true}}
//   {"frame": 50, "device": {"touchBegin": [900, 300], "finger": 0}}   also touchMove,
//                                                            touchEnd, touchCancel; "finger" pairs them
//   {"frame": 60, "device": {"padAxis": "LeftX", "value": 0.4}}        -1..1, y up
//   {"frame": 61, "device": {"padButton": "A", "down": true}}
//   {"frame": 70, "device": {"padRemoved": true}}  /  {"device": {"focusLost": true}}
// A recording replays under the same --touch setting as it was made.
//
// Points are screen pixels, origin bottom-left, y up. A UI object is named by its scene path (as
// World::Find takes it) and pressed at the centre of its RectTransform's screen rectangle, read on
// the frame of the press. The pointer is the left mouse button, which the input system turns
// into finger 0 under touch emulation; it is one pointer, so pointer events may not overlap (a
// release and the next press may share a frame). Events due on the same frame run in file order,
// releases first. A UI object that is missing or inactive when its frame comes is an error in the
// log naming the path and the frame; the run goes on.

#include "engine/core/FrameSystem.h"
#include "engine/core/Result.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Key.h"

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tq {

class InputSystem;

class InputScript final : public FrameSystem {
public:
  /// Reads and checks a script file; every error names the file and the JSON path.
  static Result<InputScript> Load(const std::filesystem::path& file);
  /// Checks an already parsed script; `source` names it in errors.
  static Result<InputScript> Parse(const nlohmann::json& doc, const std::string& source);

  /// Injects the events due by this frame into the current InputSystem. Register the script
  /// before the InputSystem so they count in the same frame.
  void OnInput(World& world) override;

  /// Number of events in the file.
  std::size_t EventCount() const { return m_eventCount; }
  /// The frame of the last injection (a release, a key going up, the start of a hold).
  std::uint64_t LastFrame() const { return m_actions.empty() ? 0 : m_actions.back().frame; }
  /// True once everything has been injected.
  bool Finished() const { return m_next >= m_actions.size(); }
  /// The run settings the script asks for, if any.
  std::optional<std::uint32_t> Seed() const { return m_seed; }
  std::optional<float> FrameDelta() const { return m_dt; }
  std::optional<std::uint64_t> EndFrame() const { return m_end; }

private:
  enum class Kind { PointerUp, PointerDown, KeyUp, KeyDown, Axis, Button, Answer, Device };
  struct Action {
    std::uint64_t frame = 0;
    Kind kind = Kind::PointerDown;
    int owner = -1;        // index of the event that holds the pointer
    int order = 0;         // file order of the event, for a stable schedule
    std::string target;    // UI object path (pointer) or axis / button name
    glm::vec2 point{0.0f}; // screen point when there is no UI object
    bool atObject = false;
    Key key = Key::None;
    glm::vec2 dragTo{0.0f}; // a drag's end point; it starts at `point`
    float value = 0.0f;
    int frames = 0;   // hold length of axes and buttons; the length of a drag
    std::string what; // how the event reads in error lines, e.g. "press of 'Canvas/Skip'"
    InputSystem::RecordedEvent device;
  };
  struct Parser;

  static Result<InputScript> ParseChecked(const nlohmann::json& doc, const std::string& source);
  void MoveDrag(InputSystem& input, std::uint64_t frame);
  void Run(const World& world, InputSystem& input, const Action& action, std::uint64_t frame);
  void Answer(World& world, const Action& action, std::uint64_t frame);
  void RunDevice(InputSystem& input, const InputSystem::RecordedEvent& event, std::uint64_t frame);
  std::optional<glm::vec2> ObjectCentre(const World& world, const Action& action, std::uint64_t frame) const;

  std::string m_source;
  std::vector<Action> m_actions; // sorted by frame, releases first
  std::size_t m_eventCount = 0;
  std::size_t m_next = 0;
  int m_pointerOwner = -1;
  static constexpr std::size_t kNoDrag = static_cast<std::size_t>(-1);
  std::size_t m_drag = kNoDrag; // index of the drag holding the pointer, moved once per frame
  glm::vec2 m_pointer{0.0f};
  std::map<int, int> m_fingers; // recorded finger -> finger of this run
  std::optional<std::uint32_t> m_seed;
  std::optional<float> m_dt;
  std::optional<std::uint64_t> m_end;
};

} // namespace tq
