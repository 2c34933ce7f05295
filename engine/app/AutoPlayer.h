#pragma once
// The automatic player (--autoplay): plays a plan (AutoPlayPlan.h) step by step through the real
// input layer only (pointer presses, taps and holds at screen points, keys, the joystick axes)
// and decides only on what a player could see (PlayerView). It knows nothing of the game: the
// plan's terms and paths say what to press and where to go.
//
// It prints one line per step, one per finished mission, and a summary when the run ends; it
// asks the world to quit once the plan is played out, stopped (a stage that is not playable yet)
// or failed (a step not done within its time limit: the line says which and why).
//
// Register it at SystemRank::ScriptedInput so its input counts in the same frame. One per run.

#include "engine/app/AutoPlayPlan.h"
#include "engine/core/FrameSystem.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq {

class InputSystem;

class AutoPlayer final : public FrameSystem {
public:
  enum class State { Playing, Finished, Stopped, Failed };
  /// Where the lines go; standard output by default.
  using Printer = std::function<void(std::string_view line)>;

  explicit AutoPlayer(AutoPlayPlan plan, Printer print = {});

  /// Works the current step with this frame's input.
  void OnInput(World& world) override;

  /// Prints the line for a step left unfinished (when still playing) and the summary. The program
  /// calls it once, when the frames have stopped.
  void EndRun(const World& world);

  State GetState() const { return m_state; }
  /// True once the plan is played out, stopped or failed.
  bool Done() const { return m_state != State::Playing; }
  int MissionsCompleted() const { return m_missionsCompleted; }
  /// The notes taken so far, in the order first taken (e.g. {"coins", 500}).
  const std::vector<std::pair<std::string, long long>>& Notes() const { return m_notes; }
  /// Every line printed so far.
  const std::vector<std::string>& Lines() const { return m_lines; }

private:
  enum class Progress { Working, Done };

  Progress Work(World& world, InputSystem& input, const AutoPlayStep& step);
  bool SeesFailure(World& world, InputSystem& input, const AutoPlayStep& step);
  /// Presses a button of the plan's `dismiss` terms that shows (between steps' own presses and
  /// holds); true while it does, for this frame is then taken.
  bool Dismisses(World& world, InputSystem& input);
  void TimeOut(World& world, InputSystem& input, const AutoPlayStep& step);
  Progress Press(World& world, InputSystem& input, const AutoPlayStep& step);
  Progress Tap(World& world, InputSystem& input, const AutoPlayStep& step);
  Progress Walk(World& world, InputSystem& input, const AutoPlayStep& step);
  Progress DragStick(World& world, InputSystem& input, const AutoPlayStep& step, glm::vec2 push);
  Progress HoldKey(World& world, InputSystem& input, const AutoPlayStep& step);
  Progress Click(World& world, InputSystem& input, const AutoPlayStep& step);
  Progress Touch(World& world, InputSystem& input, const AutoPlayStep& step);
  Progress Drag(World& world, InputSystem& input, const AutoPlayStep& step);
  Progress Drive(World& world, InputSystem& input, const AutoPlayStep& step);
  Progress Keep(World& world, InputSystem& input, const AutoPlayStep& step);
  /// Puts the pointer down on a shown, reachable UI element; false (m_why says why) when it cannot.
  bool PutPointerOn(World& world, InputSystem& input, const std::string& path);
  /// A UI element's centre where a finger would reach it, or none (m_why says why).
  std::optional<glm::vec2> Reachable(World& world, const std::string& path);
  /// Whether a hold may end now: its condition holds, or (without one) its time is up.
  bool HoldOver(World& world, const AutoPlayStep& step);
  bool Holds(World& world, const AutoPlayCondition& condition);
  void ReleasePointer(InputSystem& input);
  /// Lets go of whatever a step in progress holds (a key, the pointer), so nothing stays pressed.
  void LetGo(InputSystem& input, const AutoPlayStep& step);
  Progress Note(World& world, const AutoPlayStep& step);
  void NextStep(World& world);
  void EndStage(World& world);
  void Finish(World& world, State state);
  void Print(std::string line);
  std::string StageLabel() const;
  double Now() const { return m_now; }

  AutoPlayPlan m_plan;
  Printer m_print;
  std::vector<std::string> m_lines;
  State m_state = State::Playing;
  std::size_t m_stage = 0;
  std::size_t m_step = 0;
  bool m_stepBegun = false;
  double m_stepStart = 0.0;  // unscaled game time the step began
  double m_gameStart = 0.0;  // scaled game time the step began (waits)
  int m_phase = 0;           // within a step: 0 before its input, 1 while it holds a key or the pointer
  double m_holdUntil = 0.0;  // unscaled time a hold lets go
  glm::vec2 m_pointer{0.0f}; // where a press or tap went down
  std::string m_why;         // what the step is still waiting for, for the failure line
  // A drive: the marker it heads for, whether it backs towards it, and where the car was a frame
  // ago (its speed as a player judges it from the motion).
  std::size_t m_marker = 0;
  bool m_markerSeen = false; // the marker headed for has been shown
  bool m_reversing = false;
  std::optional<glm::vec3> m_lastCar;
  // A keep: whether the pointer holds the control down, or is halfway through a click.
  bool m_holding = false;
  bool m_clicking = false;
  // Halfway through pressing a `dismiss` button: released over it the next frame.
  std::optional<glm::vec2> m_dismissAt;
  double m_now = 0.0;
  int m_missionsCompleted = 0;
  std::vector<std::pair<std::string, long long>> m_notes;
  bool m_started = false;
  std::chrono::steady_clock::time_point m_wallStart;
  bool m_ended = false;
};

} // namespace tq
