#pragma once
// What the automatic player (--autoplay) does, read from data: a list of stages (the front end,
// then one per mission), each a list of small steps that act only as a player can.
//
// The plan file lists stage files beside it, in play order:
//
//   {"stages": ["FrontEnd.json", "FirstDay.json"],
//    "neverPress": ["UI_SkipMission"],     terms no step may press (a plan that does is refused)
//    "failWhenShown": ["HUD/FailedPanel"], UI elements that, once shown, fail the step at once
//    "resume": "Activity"}                 the preference key that holds the mission to go on from:
//                                          mission stages before it are left out, as a player who
//                                          comes back goes on where they stopped
//
// A stage file names the stage and its steps; a mission stage also has its index, and
// "playable": false while the game offers nothing more to play in it than the steps listed (the
// player then stops there, saying so):
//
//   {"name": "FirstDay", "mission": 0, "card": "Mission_FirstDay", "playable": false, "steps": [ ... ]}
//
// "card" is the term a mission's entry in the level list shows: a step that presses "{card}" (the
// front end's level choice) presses the card of the first mission the run will play. A stage with
// "startScene" is played only when the run starts in that scene (the front end, which a run
// started with --scene Garage never sees).
//
// Each step has exactly one action; "timeout" (seconds, default 30) limits it, "optional": true
// lets the run go on when the game does not offer it within that time (a panel only a first start
// opens), and "comment" is ignored. Paths are scene paths as World::Find takes them; terms are the label terms the
// buttons show.
//
//   {"press": "FE_Play"}                        press the one visible, interactable button whose
//   {"press": "UI_Restart", "under": "HUD/CompletePanel"}   label shows this term (only those
//                                                below "under", when given)
//   {"press": "Mission_SpeedTest", "pageWith": "FE_NextArrow"}   not on this page: press the
//                                                page turner until it shows
//   {"waitFor": "HUD/CompletePanel"}            wait until this UI element is shown
//   {"walk": "Player", "to": "CustomerCar", "within": 2.5, "stick": "HUD/Controls/Joystick"}
//                                                steer `walk` towards `to`, by the view, until their
//                                                ground distance is at most `within` m: with a
//                                                finger on the on-screen stick when "stick" names
//                                                one, else with the joystick axes themselves
//   {"tap": "CustomerCar/WheelFL", "hold": 0.5} tap (or hold, seconds) the object where the
//                                                camera shows it; refused while behind or off screen
//   {"key": "Space", "hold": 1.5}               hold a key (names as in Key.h), seconds
//   {"click": "JobPanels/SpeedPanel/GearButton"} press and release a shown, pressable UI element
//                                                by its path (a control without a label term)
//   {"touch": "JobPanels/DentPanel/PullButton", "until": {"hidden": "JobPanels/DentPanel"}}
//                                                keep the pointer down on a shown UI element for
//                                                "seconds", or until the condition holds
//   {"drag": "JobPanels/CranePanel/CraneStick", "push": [1, 0], "until": {...}}
//                                                keep a finger on a shown on-screen stick, pushed to
//                                                its edge in the direction `push` (x right, y up,
//                                                each -1..1), for "seconds" or until the condition
//   {"drive": "CustomerCar", "through": ["Route/A", "Route/B"], "within": 2, "speed": 5,
//    "turning": 5}                               drive `drive` to each shown marker in turn with the
//                                                "Horizontal" and "Vertical" axes (as a stick or the
//                                                keys would): steering by where the marker lies from
//                                                the car's nose at about "speed" m/s (default 5),
//                                                backing up towards one behind it or closer than
//                                                the car turns ("turning": its radius at full lock,
//                                                default 5 m); a marker counts within "within" m
//                                                (default 2) on the ground, or once the game takes
//                                                it away after showing it (a checkpoint driven
//                                                through)
//   {"keep": "JobPanels/SpeedPanel/Needle", "between": [0.45, 0.55],
//    "by": "JobPanels/SpeedPanel/Accelerator", "button": "JobPanels/SpeedPanel/GearButton",
//    "until": {"reads": "JobPanels/SpeedPanel/GearText", "text": "5 x"}}
//                                                keep a shown slider's value (as its fill shows it,
//                                                0..1 of its range) inside the window by holding the
//                                                control "by" while it is below and letting go once
//                                                it is above; whenever "button" (optional) is shown
//                                                it is clicked; ends when "until" holds
//   {"wait": 2}                                  let seconds of game time pass
//   {"note": "coins", "text": "UI/Balance/Amount"}
//                                                remember the number a shown text reads; the
//                                                summary prints every note by its name
//
// "until" (on touch, key, drag and a held tap; keep needs one) ends the hold when what the player
// sees says so, instead of after a fixed time; the step's timeout still bounds it:
//
//   {"shown": "HUD/CompletePanel"}  {"hidden": "JobPanels/DentPanel"}
//   {"near": "Crane/Hook", "to": "CustomerCar/Body/EngineBay/Engine", "within": 0.3}   metres
//   {"reads": "JobPanels/SpeedPanel/GearText", "text": "5 x"}                           a shown text
//   {"says": "HUD/Hint/Text", "term": "Hint_CraneLift"}      a shown label showing this term, in
//                                                            whatever language is chosen

#include "engine/core/Result.h"
#include "engine/input/Key.h"

#include <filesystem>
#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tq {

/// What a player watches for to end a hold.
struct AutoPlayCondition {
  enum class Kind { Shown, Hidden, Near, Reads, Says };
  Kind kind = Kind::Shown;
  std::string path;    ///< the element or object watched
  std::string other;   ///< "to" (near)
  std::string text;    ///< the text it must read (reads), the term it must show (says)
  float within = 0.0f; ///< metres (near)

  std::string Describe() const;
};

struct AutoPlayStep {
  enum class Kind { Press, WaitFor, Walk, Tap, Key, Wait, Note, Click, Touch, Drag, Drive, Keep };
  static constexpr float kDefaultTimeout = 30.0f; ///< seconds

  Kind kind = Kind::Wait;
  std::string target;             ///< term (press), element (waitFor, click, hold, drag), walker (walk), object (tap),
                                  ///< car (drive), slider (keep), note name
  std::string other;              ///< "under" (press), "to" (walk), "text" (note), "by" (keep)
  std::string button;             ///< the button keep clicks whenever it is shown (empty: none)
  std::vector<std::string> route; ///< the markers a drive goes through, in order
  glm::vec2 push{0.0f};           ///< stick deflection of a drag, x right and y up, -1..1
  float low = 0.0f, high = 1.0f;  ///< the window keep holds a slider in, 0..1 of its range
  float speed = 5.0f;             ///< metres per second a drive holds
  float turning = 5.0f;           ///< metres: radius the driven car turns on at full lock
  std::string stick;              ///< the on-screen stick a walk drags (empty: the axes are pushed directly)
  std::string page;               ///< press: the term of the button that turns a list's page
  float within = 1.0f;            ///< metres (walk, drive)
  float seconds = 0.0f;           ///< hold (tap, key) or wait length
  Key key = Key::None;
  float timeout = kDefaultTimeout;        ///< seconds of unscaled game time
  bool optional = false;                  ///< not done in time: skipped instead of failing the run
  std::optional<AutoPlayCondition> until; ///< ends a hold (hold, key, tap, drag) or a keep when it holds

  /// How the step reads in the player's lines, e.g. `press "FE_Play"`.
  std::string Describe() const;
};

struct AutoPlayStage {
  std::string name;           ///< "front end", or the mission's object name
  std::optional<int> mission; ///< the mission's index; none for the front end
  bool playable = true;       ///< false: stop after these steps, the rest is not in the game yet
  std::string card;           ///< the level-list term of a mission stage
  std::string startScene;     ///< played only when the run starts in this scene (empty: always)
  std::vector<AutoPlayStep> steps;
};

struct AutoPlayPlan {
  /// The game's playthrough, relative to the content folder.
  static constexpr const char* kFile = "autoplay/Playthrough.json";

  std::vector<AutoPlayStage> stages;
  std::vector<std::string> neverPress;    ///< terms the plan must not press
  std::vector<std::string> failWhenShown; ///< UI paths whose showing fails the current step
  /// Terms of buttons pressed whenever one shows, before the current step goes on: what a player
  /// closes as it pops up (an advert's close button).
  std::vector<std::string> dismiss;
  std::string resume; ///< preference key of the mission to go on from

  /// The stages a run plays: those for `startScene`, missions from `firstMission` on, with "{card}"
  /// in press steps replaced by the first mission's card.
  AutoPlayPlan ForRun(const std::string& startScene, int firstMission) const;

  /// Reads a plan file and its stage files; every error names the file and the JSON path.
  static Result<AutoPlayPlan> Load(const std::filesystem::path& file);
  /// Checks one parsed stage; `source` names it in errors.
  static Result<AutoPlayStage> ParseStage(const nlohmann::json& doc, const std::string& source);
};

} // namespace tq
