/*
 * Plays a plan by injecting pointer, key and axis input, one step at a time, and reports each
 * result as a line of text. Each frame OnInput prepares the current step, looks for failure panels
 * and pop-ups, then hands the step to Work, whose handlers return Working until the step is Done.
 * A press and its release fall on different frames, so handlers keep their place in m_phase and
 * share one pointer through m_pointer. While waiting they leave the reason in m_why, which TimeOut
 * and EndRun print. NextStep, EndStage and Finish move through the plan, and EndRun prints the
 * summary.
 */
#include "engine/app/AutoPlayer.h"

#include "engine/app/PlayerView.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/LocalizedLabel.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace tq {

namespace {

constexpr int kPointer = 0; // the left mouse button; finger 0 under touch emulation

// Climbs from the object to its root, putting each parent's name in front, so messages name
// objects in the slash form the plan uses, such as JobPanels/SpeedPanel/GearButton.
std::string PathOf(const GameObject& object) {
  std::string path = object.Name();
  for (const GameObject* o = object.Parent(); o; o = o->Parent()) path = o->Name() + "/" + path;
  return path;
}

// Drops the height, so lengths and directions are measured on the ground. A nearly vertical vector
// comes out close to zero; Walk and Drive test for that before they normalize an axis.
glm::vec3 Flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

} // namespace

AutoPlayer::AutoPlayer(AutoPlayPlan plan, Printer print) : m_plan(std::move(plan)), m_print(std::move(print)) {
  if (!m_print) {
    m_print = [](std::string_view line) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout); // a watcher sees each step as it happens
    };
  }
}

// The line is printed before it is moved into m_lines; the other way round would print a
// moved-from string.
void AutoPlayer::Print(std::string line) {
  m_print(line);
  m_lines.push_back(std::move(line));
}

// Once the last stage has ended m_stage is one past the list, so the bounds test has to come
// before the lookup.
std::string AutoPlayer::StageLabel() const {
  if (m_stage >= m_plan.stages.size()) return "end";
  const AutoPlayStage& stage = m_plan.stages[m_stage];
  return stage.mission ? fmt::format("mission {} ({})", *stage.mission, stage.name) : stage.name;
}

// Advances the run by at most one step per call: a step that finishes here is followed by the next
// one on the next call, which leaves the game a frame to react. The plan is narrowed by ForRun
// only on the first call, before any reference into its stages is taken.
void AutoPlayer::OnInput(World& world) {
  if (!m_started) {
    m_started = true;
    m_wallStart = std::chrono::steady_clock::now();
    // A player who comes back goes on where they stopped, from the screen the game opens on.
    const int from = m_plan.resume.empty() ? 0 : std::max(0, PlayerPrefs::GetInt(m_plan.resume));
    const std::string& scene = world.ActiveScene().Name();
    m_plan = m_plan.ForRun(scene, from);
    if (!m_plan.resume.empty()) Print(fmt::format("autoplay: going on from mission {}, starting in {}", from, scene));
  }
  if (Done()) return;
  // Step timing uses the unscaled clock, so timeouts and timed holds go on running while the game
  // is paused.
  m_now = world.GetClock().unscaledTime;
  InputSystem* input = world.TryGet<InputSystem>();
  if (!input) {
    Print("autoplay: no input system is running: nothing can be played");
    Finish(world, State::Failed);
    return;
  }
  // An empty plan has to leave here, since the lines below index m_plan.stages without a further
  // test.
  if (m_plan.stages.empty()) {
    Finish(world, State::Finished); // nothing to play is played at once
    return;
  }
  // Stages without steps (not playable yet) end at once.
  while (!Done() && m_step >= m_plan.stages[m_stage].steps.size()) EndStage(world);
  if (Done()) return;

  // The UI as it stands now, not as the last frame left it (a scene may have just loaded).
  if (UiSystem* ui = world.TryGet<UiSystem>()) ui->Layout(world);
  const AutoPlayStep& step = m_plan.stages[m_stage].steps[m_step];
  // Press, Click, Tap and HoldKey finish with m_phase still at 1, so without this reset the next
  // step would start in its release branch. m_pointer and m_holdUntil need no reset: a handler
  // sets them as it starts a press, before it reads them.
  if (!m_stepBegun) {
    m_stepBegun = true;
    m_stepStart = m_now;
    m_gameStart = world.GetClock().time;
    m_phase = 0;
    m_why.clear();
    m_marker = 0;
    m_markerSeen = false;
    m_reversing = false;
    m_lastCar.reset();
    m_holding = false;
    m_clicking = false;
  }
  // The order matters: a failure panel ends the run before anything more is pressed, and a pop-up
  // is closed before the step acts. A frame spent on a pop-up returns before the timeout test,
  // although its time still counts towards the step.
  if (SeesFailure(world, *input, step)) return;
  if (Dismisses(world, *input)) return;
  if (Work(world, *input, step) == Progress::Done) {
    // Printed before NextStep, which may move m_stage on and so change what StageLabel returns.
    Print(fmt::format("autoplay: {}: {}: done in {:.1f} s (frame {})", StageLabel(), step.Describe(),
                      m_now - m_stepStart, world.GetClock().frameCount));
    NextStep(world);
    return;
  }
  // Tested after Work, so a step that completes on a late frame still counts as done. With a
  // timeout of 30 the step ends on the first working frame more than 30 s after it began.
  if (m_now - m_stepStart > static_cast<double>(step.timeout)) TimeOut(world, *input, step);
}

// Ends the run on the first listed path that is shown, even when the current step is optional. A
// path that finds no object counts as not shown.
bool AutoPlayer::SeesFailure(World& world, InputSystem& input, const AutoPlayStep& step) {
  for (const std::string& path : m_plan.failWhenShown) {
    const GameObject* shown = world.Find(path);
    if (!shown || !PlayerView::IsShown(*shown)) continue;
    LetGo(input, step);
    Print(fmt::format("autoplay: {}: {}: failed: {} is shown", StageLabel(), step.Describe(), path));
    Finish(world, State::Failed);
    return true;
  }
  return false;
}

// Ends a step that ran out of time: an optional one is skipped, any other fails the run. The
// reason printed is the last one the handler left in m_why.
void AutoPlayer::TimeOut(World& world, InputSystem& input, const AutoPlayStep& step) {
  LetGo(input, step); // a hold in progress is let go before moving on, so nothing stays pressed
  const std::string why = m_why.empty() ? "it did not finish" : m_why;
  if (step.optional) {
    Print(fmt::format("autoplay: {}: {}: skipped, not offered within {:.1f} s ({})", StageLabel(), step.Describe(),
                      m_now - m_stepStart, why));
    NextStep(world);
    return;
  }
  Print(fmt::format("autoplay: {}: {}: failed after {:.1f} s: {}", StageLabel(), step.Describe(), m_now - m_stepStart,
                    why));
  Finish(world, State::Failed);
}

// Hands the step to its handler, which injects this frame's input and says whether the step is
// complete. A handler that cannot act yet returns Working and is simply tried again next frame, so
// nothing but the timeout turns waiting into failure.
AutoPlayer::Progress AutoPlayer::Work(World& world, InputSystem& input, const AutoPlayStep& step) {
  switch (step.kind) {
  case AutoPlayStep::Kind::Press:
    return Press(world, input, step);
  case AutoPlayStep::Kind::Tap:
    return Tap(world, input, step);
  case AutoPlayStep::Kind::Walk:
    return Walk(world, input, step);
  case AutoPlayStep::Kind::Key:
    return HoldKey(world, input, step);
  case AutoPlayStep::Kind::Click:
    return Click(world, input, step);
  case AutoPlayStep::Kind::Touch:
    return Touch(world, input, step);
  case AutoPlayStep::Kind::Drag:
    return Drag(world, input, step);
  case AutoPlayStep::Kind::Drive:
    return Drive(world, input, step);
  case AutoPlayStep::Kind::Keep:
    return Keep(world, input, step);
  case AutoPlayStep::Kind::Note:
    return Note(world, step);
  case AutoPlayStep::Kind::WaitFor: {
    const GameObject* object = world.Find(step.target);
    if (object && PlayerView::IsShown(*object)) return Progress::Done;
    m_why = fmt::format("{} is not shown", step.target);
    return Progress::Working;
  }
  case AutoPlayStep::Kind::Wait: {
    // Measured on the scaled clock, unlike the timeout: a pause holds up the wait while the step's
    // time limit runs on.
    const double passed = world.GetClock().time - m_gameStart;
    m_why = fmt::format("{:.1f} s of game time passed", passed); // a paused game's clock stands still
    return passed >= static_cast<double>(step.seconds) ? Progress::Done : Progress::Working;
  }
  }
  return Progress::Working;
}

// Clicks a pop-up's button over two frames, pressing on the first and releasing on the second.
// Returning true on both keeps Work from moving the shared pointer between them.
bool AutoPlayer::Dismisses(World& world, InputSystem& input) {
  if (m_dismissAt) {
    input.InjectMouseMove(*m_dismissAt);
    input.InjectMouseButton(kPointer, false);
    m_dismissAt.reset();
    return true;
  }
  // A step that holds the pointer or a key keeps it; what popped up waits for it to let go.
  if (m_phase != 0 || m_holding || m_clicking) return false;
  for (const std::string& term : m_plan.dismiss) {
    const std::vector<Button*> buttons = PlayerView::PressableButtons(world, term);
    // Only an unambiguous match is pressed; with no button or several showing the term, the next
    // term is tried. The order of the dismiss list decides which of two pop-ups is closed first.
    if (buttons.size() != 1) continue;
    const auto centre = PlayerView::ScreenCentre(buttons.front()->GetGameObject());
    if (!centre) continue;
    Print(fmt::format("autoplay: {}: press \"{}\" as it shows", StageLabel(), term));
    m_dismissAt = *centre;
    input.InjectMouseMove(*centre);
    input.InjectMouseButton(kPointer, true);
    return true;
  }
  return false;
}

// Clicks a button found by its label term. Phase 0 looks for it, phase 1 means the target is held
// down and phase 2 the page turner. For an entry one page further on, the first frame presses the
// page turner, the second releases it, the third finds and presses the entry, and the fourth
// releases it and is done.
AutoPlayer::Progress AutoPlayer::Press(World& world, InputSystem& input, const AutoPlayStep& step) {
  if (m_phase == 1 || m_phase == 2) {
    // Released over the same point the next frame: the button's click.
    input.InjectMouseMove(m_pointer);
    input.InjectMouseButton(kPointer, false);
    if (m_phase == 1) return Progress::Done;
    m_phase = 0; // a page turned: look again
    return Progress::Working;
  }
  const std::vector<Button*> buttons = PlayerView::PressableButtons(world, step.target, step.other);
  // Several matches are never resolved by guessing: the step keeps waiting and lists their paths,
  // so a plan's writer can see which "under" to give. It still goes on if the others disappear in
  // time.
  if (buttons.size() != 1) {
    if (buttons.empty()) {
      m_why = fmt::format("no button showing \"{}\" can be pressed", step.target);
      // Not on this page: turn to the next one, as a player leafs through a list.
      const std::vector<Button*> pager =
          step.page.empty() ? std::vector<Button*>{} : PlayerView::PressableButtons(world, step.page);
      if (pager.size() == 1) {
        m_pointer = *PlayerView::ScreenCentre(pager.front()->GetGameObject());
        input.InjectMouseMove(m_pointer);
        input.InjectMouseButton(kPointer, true);
        m_phase = 2;
      } else if (!step.page.empty()) {
        m_why += fmt::format(", and no one button showing \"{}\" turns the page", step.page);
      }
    } else {
      std::vector<std::string> paths;
      for (const Button* b : buttons) paths.push_back(PathOf(b->GetGameObject()));
      m_why = fmt::format("{} buttons show \"{}\" ({}); say which with \"under\"", buttons.size(), step.target,
                          fmt::join(paths, ", "));
    }
    return Progress::Working;
  }
  m_pointer = *PlayerView::ScreenCentre(buttons.front()->GetGameObject());
  input.InjectMouseMove(m_pointer);
  input.InjectMouseButton(kPointer, true);
  m_phase = 1;
  return Progress::Working;
}

// Gives the element's screen centre, but only if a touch there would land on it or one of its
// children. Otherwise it returns nothing and sets m_why, so callers can simply return Working.
std::optional<glm::vec2> AutoPlayer::Reachable(World& world, const std::string& path) {
  const GameObject* object = world.Find(path);
  if (!object || !PlayerView::IsShown(*object)) {
    m_why = fmt::format("{} is not shown", path);
    return std::nullopt;
  }
  const auto centre = PlayerView::ScreenCentre(*object);
  const UiSystem* ui = world.TryGet<UiSystem>();
  const GameObject* hit = ui && centre ? ui->Raycast(*centre) : nullptr;
  bool reached = false;
  // Climbs from what the ray hit, so a hit on a button's text counts as a hit on the button, while
  // one on a panel drawn over it does not.
  for (const GameObject* o = hit; o && !reached; o = o->Parent()) reached = o == object;
  if (!reached) {
    m_why = fmt::format("{} cannot be touched{}", path, hit ? " under " + PathOf(*hit) : "");
    return std::nullopt;
  }
  return centre;
}

// Tests a condition against the scene as it is this frame. An object that cannot be found counts
// as hidden and fulfils no other kind, so a hidden condition on a path that does not exist holds
// at once.
bool AutoPlayer::Holds(World& world, const AutoPlayCondition& condition) {
  const GameObject* object = world.Find(condition.path);
  switch (condition.kind) {
  case AutoPlayCondition::Kind::Shown:
    return object && PlayerView::IsShown(*object);
  case AutoPlayCondition::Kind::Hidden:
    return !object || !PlayerView::IsShown(*object);
  case AutoPlayCondition::Kind::Near: {
    const GameObject* to = world.Find(condition.other);
    if (!object || !to) return false;
    // This distance includes height, unlike the ground distance in Walk and Drive: a hook 2 m
    // straight above its target is 2 m away here and does not meet a limit of 0.3.
    return glm::length(object->GetTransform().Position() - to->GetTransform().Position()) <= condition.within;
  }
  case AutoPlayCondition::Kind::Reads: {
    if (!object || !PlayerView::IsShown(*object)) return false;
    const auto* text = object->GetComponent<Text>();
    // The whole text has to match exactly; a text that merely contains the wanted words does not
    // count.
    return text && text->GetText() == condition.text;
  }
  case AutoPlayCondition::Kind::Says: {
    if (!object || !PlayerView::IsShown(*object)) return false;
    const auto* label = object->GetComponent<LocalizedLabel>();
    return label && label->Term == condition.text;
  }
  }
  return false;
}

// Decides when a hold ends. A condition replaces the fixed time altogether; without one, a 0.5 s
// hold begun at 12.0 ends on the first frame at or after 12.5. With zero seconds it ends on the
// next frame, which makes a plain tap.
bool AutoPlayer::HoldOver(World& world, const AutoPlayStep& step) {
  if (!step.until) return m_now >= m_holdUntil;
  if (Holds(world, *step.until)) return true;
  m_why = fmt::format("not yet: {}", step.until->Describe());
  return false;
}

// Clicks an element found by its path, pressing on one frame and releasing on the next. The Button
// has to be on that very element and interactable, which is tested only before the press.
AutoPlayer::Progress AutoPlayer::Click(World& world, InputSystem& input, const AutoPlayStep& step) {
  if (m_phase == 1) {
    input.InjectMouseMove(m_pointer);
    input.InjectMouseButton(kPointer, false);
    return Progress::Done;
  }
  const auto centre = Reachable(world, step.target);
  if (!centre) return Progress::Working;
  // Not tested for null, because Reachable has just found the same path in this frame.
  const GameObject* object = world.Find(step.target);
  const auto* button = object->GetComponent<Button>();
  if (!button || !button->IsInteractable()) {
    m_why = fmt::format("{} is no button that can be pressed now", step.target);
    return Progress::Working;
  }
  // A path must not get round the terms a player of this plan never presses.
  for (const std::string& term : m_plan.neverPress) {
    for (const Button* b : PlayerView::PressableButtons(world, term))
      if (b == button) {
        m_why = fmt::format("{} shows \"{}\", which this plan never presses", step.target, term);
        // The refusal leaves the step waiting rather than failing it at once, so it ends by
        // timeout unless the button stops showing the term.
        return Progress::Working;
      }
  }
  m_pointer = *centre;
  input.InjectMouseMove(m_pointer);
  input.InjectMouseButton(kPointer, true);
  m_phase = 1;
  return Progress::Working;
}

// Holds the pointer on the spot where the element's centre was when pressed. Once down it no
// longer checks the element, so a hold may end on the very panel it closes going away.
AutoPlayer::Progress AutoPlayer::Touch(World& world, InputSystem& input, const AutoPlayStep& step) {
  if (m_phase == 1) {
    input.InjectMouseMove(m_pointer);
    if (!HoldOver(world, step)) return Progress::Working;
    ReleasePointer(input);
    return Progress::Done;
  }
  const auto centre = Reachable(world, step.target);
  if (!centre) return Progress::Working;
  m_pointer = *centre;
  // The time counts from the press, not from the start of the step, so waiting for the element to
  // appear does not shorten the hold.
  m_holdUntil = m_now + static_cast<double>(step.seconds);
  input.InjectMouseMove(m_pointer);
  input.InjectMouseButton(kPointer, true);
  m_phase = 1;
  return Progress::Working;
}

// Presses the point where the camera shows a world object. That point is taken once, at the press,
// so a held tap does not follow an object or camera that moves meanwhile.
AutoPlayer::Progress AutoPlayer::Tap(World& world, InputSystem& input, const AutoPlayStep& step) {
  if (m_phase == 1) {
    if (!HoldOver(world, step)) return Progress::Working;
    input.InjectMouseMove(m_pointer);
    input.InjectMouseButton(kPointer, false);
    return Progress::Done;
  }
  const GameObject* object = world.Find(step.target);
  if (!object) {
    m_why = fmt::format("no active object at {}", step.target);
    return Progress::Working;
  }
  const PlayerView::Projection seen = PlayerView::Project(*object);
  if (!seen.point) {
    m_why = fmt::format("{} is {}", step.target, seen.refusal);
    return Progress::Working;
  }
  // A finger on a HUD element would press that instead of the object behind it.
  if (const UiSystem* ui = world.TryGet<UiSystem>()) {
    if (const GameObject* cover = ui->Raycast(*seen.point)) {
      m_why = fmt::format("{} is covered by {}", step.target, PathOf(*cover));
      return Progress::Working;
    }
  }
  m_pointer = *seen.point;
  m_holdUntil = m_now + static_cast<double>(step.seconds);
  input.InjectMouseMove(m_pointer);
  input.InjectMouseButton(kPointer, true);
  m_phase = 1;
  return Progress::Working;
}

// Works out the direction to the goal afresh each frame, so it follows a moving goal or a turning
// camera. It heads straight for the goal and knows nothing of obstacles; a walker that gets stuck
// ends by timeout.
AutoPlayer::Progress AutoPlayer::Walk(World& world, InputSystem& input, const AutoPlayStep& step) {
  const GameObject* walker = world.Find(step.target);
  const GameObject* goal = world.Find(step.other);
  if (!walker || !goal) {
    m_why = fmt::format("no active object at {}", walker ? step.other : step.target);
    return Progress::Working;
  }
  const glm::vec3 to = Flat(goal->GetTransform().Position() - walker->GetTransform().Position());
  const float distance = glm::length(to);
  if (distance <= step.within) {
    // The phase is 1 only when DragStick has put the finger down; a walk by axes stays at 0 and
    // has no pointer to release.
    if (m_phase == 1) ReleasePointer(input); // the finger comes off the stick
    return Progress::Done;
  }
  m_why = fmt::format("{} is still {:.1f} m from {}", step.target, distance, step.other);
  const Camera* camera = Camera::Main();
  if (!camera) {
    m_why += " (no camera to steer by)";
    return Progress::Working;
  }
  // The stick pushes relative to the view, as a player steers by what the screen shows.
  const Transform& view = camera->GetTransform();
  glm::vec3 forward = Flat(view.Forward());
  glm::vec3 right = Flat(view.Right());
  // Normalizing a vector of nearly no length would give a meaningless direction, so the walk waits
  // for a usable view.
  if (glm::length(forward) < 1e-4f || glm::length(right) < 1e-4f) {
    m_why += " (the camera looks straight down)";
    return Progress::Working;
  }
  forward = glm::normalize(forward);
  right = glm::normalize(right);
  const glm::vec3 heading = to / distance;
  // Splits the heading into the view's right and forward parts: a goal straight to the right gives
  // (1, 0), one halfway between ahead and right about (0.71, 0.71). The distance test above also
  // keeps the division by distance from zero as long as `within` is not negative.
  const glm::vec2 push(glm::dot(heading, right), glm::dot(heading, forward));
  if (step.stick.empty()) {
    input.InjectAxis("Horizontal", push.x, 1);
    input.InjectAxis("Vertical", push.y, 1);
    return Progress::Working;
  }
  return DragStick(world, input, step, push);
}

// Steers with a finger on the on-screen stick: down at its centre on one frame, then pulled
// towards `push` on those that follow. It always returns Working, since Walk decides on arrival.
AutoPlayer::Progress AutoPlayer::DragStick(World& world, InputSystem& input, const AutoPlayStep& step, glm::vec2 push) {
  const GameObject* stick = world.Find(step.stick);
  if (!stick || !PlayerView::IsShown(*stick)) {
    // Lifting the finger sets the phase back to 0, so the stick is taken hold of anew once it is
    // shown again.
    if (m_phase == 1) ReleasePointer(input);
    m_why += fmt::format(" ({} is not shown)", step.stick);
    return Progress::Working;
  }
  const auto* rect = stick->GetComponent<RectTransform>();
  const Rect area = rect ? rect->ScreenRect() : Rect{};
  if (m_phase == 0) {
    const UiSystem* ui = world.TryGet<UiSystem>();
    const GameObject* hit = ui ? ui->Raycast(area.Center()) : nullptr;
    // The same test as in Reachable, but its reason is appended to m_why, so the remaining
    // distance Walk wrote there stays in the message.
    bool onStick = false;
    for (const GameObject* o = hit; o && !onStick; o = o->Parent()) onStick = o == stick;
    if (!onStick) {
      m_why += fmt::format(" ({} cannot be touched{})", step.stick, hit ? " under " + PathOf(*hit) : "");
      return Progress::Working;
    }
    m_pointer = area.Center();
    input.InjectMouseMove(m_pointer);
    input.InjectMouseButton(kPointer, true);
    m_phase = 1;
    return Progress::Working;
  }
  // The finger goes to the ring's edge in the direction to walk: a full push that way.
  const float reach = 0.5f * std::min(area.width, area.height);
  // With a stick 200 wide and 160 high the reach is 80, so a push of (0.6, 0.8) puts the finger
  // (48, 64) from the centre.
  input.InjectMouseMove(area.Center() + push * reach);
  return Progress::Working;
}

// Starts a hold for Drag and Keep. On failure nothing is pressed, the phase stays as it was and
// Reachable has set m_why.
bool AutoPlayer::PutPointerOn(World& world, InputSystem& input, const std::string& path) {
  const auto centre = Reachable(world, path);
  if (!centre) return false;
  m_pointer = *centre;
  input.InjectMouseMove(m_pointer);
  input.InjectMouseButton(kPointer, true);
  m_phase = 1;
  return true;
}

AutoPlayer::Progress AutoPlayer::Drag(World& world, InputSystem& input, const AutoPlayStep& step) {
  const GameObject* stick = world.Find(step.target);
  if (m_phase == 0) {
    if (!PutPointerOn(world, input, step.target)) return Progress::Working;
    // Set at each new press, so a timed drag whose stick disappeared begins its full time again.
    m_holdUntil = m_now + static_cast<double>(step.seconds);
    return Progress::Working;
  }
  // Tested before the stick's visibility, so a drag that runs until its own panel is hidden ends
  // as done instead of waiting for the stick to come back.
  if (HoldOver(world, step)) {
    ReleasePointer(input);
    return Progress::Done;
  }
  if (!stick || !PlayerView::IsShown(*stick)) {
    ReleasePointer(input); // the stick went away under the finger: start again once it is back
    m_why = fmt::format("{} is not shown", step.target);
    return Progress::Working;
  }
  const auto* rect = stick->GetComponent<RectTransform>();
  const Rect area = rect ? rect->ScreenRect() : Rect{};
  input.InjectMouseMove(area.Center() + step.push * (0.5f * std::min(area.width, area.height)));
  return Progress::Working;
}

// Drives by axes alone, working out steering and pedal afresh each frame from the car's pose. It
// first passes the markers already reached, then heads for the next one forwards or in reverse.
// m_marker, m_markerSeen, m_reversing and m_lastCar carry its progress between frames.
AutoPlayer::Progress AutoPlayer::Drive(World& world, InputSystem& input, const AutoPlayStep& step) {
  const GameObject* car = world.Find(step.target);
  if (!car) {
    m_why = fmt::format("no active object at {}", step.target);
    return Progress::Working;
  }
  const Transform& body = car->GetTransform();
  const glm::vec3 at = body.Position();
  const float dt = world.GetClock().deltaTime;
  // Speed along the nose, from how far the car moved since the last frame.
  float speed = 0.0f;
  // Negative while the car rolls backwards: 0.1 m forward in 0.02 s is 5 m/s, the same backwards
  // is -5. The first frame has no earlier position and a paused one no time to divide by, so both
  // read 0.
  if (m_lastCar && dt > 0.0f) speed = glm::dot(at - *m_lastCar, Flat(body.Forward())) / dt;
  m_lastCar = at;
  // With nothing to head for a driver brakes against the way the car rolls.
  const auto stop = [&] {
    input.InjectAxis("Horizontal", 0.0f, 1);
    // Speeds within 0.3 of standstill get no pedal, which keeps a stopped car from being pushed
    // back and forth.
    input.InjectAxis("Vertical", speed > 0.3f ? -1.0f : speed < -0.3f ? 1.0f : 0.0f, 1);
  };
  while (m_marker < step.route.size()) {
    const GameObject* marker = world.Find(step.route[m_marker]);
    const bool shown = marker && PlayerView::IsShown(*marker);
    // Only a marker that was seen earlier can count as taken away; one not shown yet makes the car
    // stop and wait below. The flag is cleared with each marker passed, so the next has to be seen
    // for itself.
    if (!shown && m_markerSeen) {
      // A checkpoint the game took away as the car came through it counts as passed.
      m_markerSeen = false;
      ++m_marker;
      continue;
    }
    if (!shown) {
      m_why = fmt::format("marker {} of {} ({}) is not shown", m_marker + 1, step.route.size(), step.route[m_marker]);
      stop();
      return Progress::Working;
    }
    m_markerSeen = true;
    const glm::vec3 to = Flat(marker->GetTransform().Position() - at);
    // Leaves the loop with m_marker at a shown marker still out of range. Markers already in range
    // are passed in one go, so closely spaced ones cost no extra frames.
    if (glm::length(to) > step.within) break;
    m_markerSeen = false;
    ++m_marker;
  }
  // Both axes are set to zero before the step ends, so the last steering and pedal do not carry
  // over into the next step.
  if (m_marker >= step.route.size()) {
    input.InjectAxis("Horizontal", 0.0f, 1);
    input.InjectAxis("Vertical", 0.0f, 1);
    return Progress::Done;
  }
  // The loop above stops only at a marker it has just found, so this lookup needs no null test.
  const glm::vec3 to = Flat(world.Find(step.route[m_marker])->GetTransform().Position() - at);
  glm::vec3 nose = Flat(body.Forward());
  glm::vec3 side = Flat(body.Right());
  if (glm::length(nose) < 1e-4f || glm::length(side) < 1e-4f) {
    m_why = fmt::format("{} is on its side", step.target);
    stop();
    return Progress::Working;
  }
  nose = glm::normalize(nose);
  side = glm::normalize(side);
  m_why = fmt::format("{} is still {:.1f} m from marker {} of {} ({})", step.target, glm::length(to), m_marker + 1,
                      step.route.size(), step.route[m_marker]);
  // Bearing of the marker from the nose, positive to the right. Well behind, or too tight a turn
  // away, a driver backs up: straight at it when it lies right behind the tail, otherwise with the
  // wheels turned so the nose swings round towards it (a three-point turn), and drives on once it
  // is ahead enough.
  const float bearing = std::atan2(glm::dot(to, side), glm::dot(to, nose));
  // A marker inside the circle the car turns on at full lock cannot be reached going forward.
  const glm::vec3 pivot = side * (bearing > 0.0f ? step.turning : -step.turning);
  // With a radius of 5, a marker 3 m straight to the right is 2 m from the circle's centre, under
  // the limit of 4.75, so it is inside. One 10 m to the right is 5 m from the centre and can be
  // driven to. The 0.95 keeps markers on the circle itself from counting as inside.
  const bool insideTurn = glm::length(to - pivot) < 0.95f * step.turning;
  // The two limits lie apart so the car does not flip between gears: at a bearing of 90 degrees,
  // with the marker outside the turning circle, a car going forward keeps going forward and one
  // backing up keeps backing until the bearing drops below 60.
  if (!m_reversing && (std::abs(bearing) > glm::radians(120.0f) || insideTurn)) m_reversing = true;
  if (m_reversing && std::abs(bearing) < glm::radians(60.0f) && !insideTurn) m_reversing = false;
  constexpr float kFullLock = glm::radians(30.0f); // bearing that takes the full steering
  const bool last = m_marker + 1 == step.route.size();
  const float distance = glm::length(to);
  float steer = 0.0f;
  float pedal = 0.0f;
  if (!m_reversing) {
    // Steering grows with the bearing: 15 degrees to the right gives 0.5, and 30 or more gives
    // full lock.
    steer = std::clamp(bearing / kFullLock, -1.0f, 1.0f);
    float wanted = std::abs(bearing) > glm::radians(35.0f) ? 0.6f * step.speed : step.speed;
    // Only the last marker slows the car; earlier ones are driven through. From 4 m away it asks
    // for at most 2 m/s, and never for less than 1, so the car does not halt short of the marker.
    if (last) wanted = std::min(wanted, std::max(1.0f, 0.5f * distance)); // ease in
    // The band of 0.5 either side avoids switching between throttle and brake. For a wanted 5 m/s
    // it gives full throttle below 4.5, brakes above 5.5 and holds a light 0.2 in between.
    pedal = speed < wanted - 0.5f ? 1.0f : speed > wanted + 0.5f ? -0.5f : 0.2f;
  } else {
    // Over the shoulder: wheels turned right swing the tail right and the nose left.
    const float fromTail = std::atan2(glm::dot(to, side), -glm::dot(to, nose));
    // A bearing of 170 degrees is 10 from the tail, so beyond 4 m the car backs straight at the
    // marker with a steer of 0.33. At 130 degrees it is 50 from the tail, so the car backs on full
    // left lock, swinging the nose right towards the marker.
    const bool straightBack = std::abs(fromTail) < glm::radians(30.0f) && distance > 4.0f;
    steer = straightBack ? std::clamp(fromTail / kFullLock, -1.0f, 1.0f) : (bearing > 0.0f ? -1.0f : 1.0f);
    float wanted = std::min(step.speed, straightBack ? 3.0f : 2.0f);
    if (last) wanted = std::min(wanted, std::max(1.0f, 0.5f * distance));
    // The forward rule mirrored, as speed is negative here: for a wanted 3 m/s it pushes fully
    // back until -2.5, brakes beyond -3.5 and holds -0.2 in between.
    pedal = speed > -wanted + 0.5f ? -1.0f : speed < -wanted - 0.5f ? 0.5f : -0.2f;
  }
  input.InjectAxis("Horizontal", steer, 1);
  input.InjectAxis("Vertical", pedal, 1);
  return Progress::Working;
}

// Shares the one pointer between holding the control and clicking the button: m_holding marks the
// first use, m_clicking the second, and they are never both set. The `seconds` value plays no part
// here; the step needs an `until`, which is read below without a test.
AutoPlayer::Progress AutoPlayer::Keep(World& world, InputSystem& input, const AutoPlayStep& step) {
  if (m_clicking) {
    input.InjectMouseMove(m_pointer);
    ReleasePointer(input); // the click's release
    m_clicking = false;
    return Progress::Working;
  }
  if (step.until && Holds(world, *step.until)) {
    if (m_phase == 1) ReleasePointer(input);
    m_holding = false;
    return Progress::Done;
  }
  if (!step.button.empty()) {
    const GameObject* button = world.Find(step.button);
    if (button && PlayerView::IsShown(*button)) {
      // Letting go and pressing the button take separate frames, so the control receives its
      // release before the pointer moves away.
      if (m_holding) {
        ReleasePointer(input); // one finger: off the control before it goes to the button
        m_holding = false;
        return Progress::Working;
      }
      if (PutPointerOn(world, input, step.button)) {
        m_clicking = true;
        return Progress::Working;
      }
    }
  }
  const GameObject* gauge = world.Find(step.target);
  const auto* slider = gauge ? gauge->GetComponent<Slider>() : nullptr;
  if (!slider || !PlayerView::IsShown(*gauge)) {
    m_why = fmt::format("{} is no shown slider", step.target);
    if (m_holding) ReleasePointer(input);
    m_holding = false;
    return Progress::Working;
  }
  const float value = slider->NormalizedValue();
  m_why = fmt::format("{} reads {:.2f}; not yet: {}", step.target, value, step.until->Describe());
  // Between the limits nothing changes, so the control is not tapped rapidly. With a window of
  // 0.45 to 0.55 it is pressed at 0.44, held through 0.50, let go at 0.56 and left alone until the
  // value is below 0.45 again.
  if (m_holding) {
    input.InjectMouseMove(m_pointer);
    if (value > step.high) {
      ReleasePointer(input);
      m_holding = false;
    }
  } else if (value < step.low) {
    // If the control cannot be touched, m_holding stays false and the press is tried again next
    // frame.
    m_holding = PutPointerOn(world, input, step.other);
  }
  return Progress::Working;
}

// Undoes the input of a step that is cut short. A drive works by axes and never sets a phase, so
// it is handled first; for the others phase 0 means nothing is held down. It has to run before
// NextStep, as the next step's reset forgets the phase.
void AutoPlayer::LetGo(InputSystem& input, const AutoPlayStep& step) {
  if (step.kind == AutoPlayStep::Kind::Drive) {
    input.InjectAxis("Horizontal", 0.0f, 1);
    input.InjectAxis("Vertical", 0.0f, 1);
    return;
  }
  if (m_phase == 0) return;
  if (step.kind == AutoPlayStep::Kind::Key)
    input.InjectKey(step.key, false);
  else
    ReleasePointer(input);
}

// Releases the button wherever the pointer last was. The phase goes back to 0 so that Drag,
// DragStick and Keep can press again within the same step.
void AutoPlayer::ReleasePointer(InputSystem& input) {
  input.InjectMouseButton(kPointer, false);
  m_phase = 0;
}

// Sends the key down once and up once. The end is first tested on the frame after the press, so
// even a condition that already holds gives the game one frame with the key down.
AutoPlayer::Progress AutoPlayer::HoldKey(World& world, InputSystem& input, const AutoPlayStep& step) {
  if (m_phase == 0) {
    input.InjectKey(step.key, true);
    m_holdUntil = m_now + static_cast<double>(step.seconds);
    m_phase = 1;
    return Progress::Working;
  }
  if (!HoldOver(world, step)) return Progress::Working;
  input.InjectKey(step.key, false);
  return Progress::Done;
}

AutoPlayer::Progress AutoPlayer::Note(World& world, const AutoPlayStep& step) {
  const GameObject* object = world.Find(step.other);
  const auto number = object ? PlayerView::NumberShown(*object) : std::nullopt;
  if (!number) {
    m_why = fmt::format("{} shows no number", step.other);
    return Progress::Working;
  }
  // A name noted again takes the new number but keeps its place, so the summary shows each name
  // once, in the order first noted.
  for (auto& [name, value] : m_notes) {
    if (name == step.target) {
      value = *number;
      return Progress::Done;
    }
  }
  m_notes.emplace_back(step.target, *number);
  return Progress::Done;
}

// Clearing m_stepBegun makes the next OnInput set up the new step's state and start time.
void AutoPlayer::NextStep(World& world) {
  m_stepBegun = false;
  if (++m_step >= m_plan.stages[m_stage].steps.size()) EndStage(world);
}

// Also called by OnInput for stages without steps. A stage marked not playable stops the run
// before it is counted, so it never adds to the completed missions.
void AutoPlayer::EndStage(World& world) {
  const AutoPlayStage& stage = m_plan.stages[m_stage];
  if (!stage.playable) {
    Print(fmt::format("autoplay: {}: no playable steps yet", StageLabel()));
    Finish(world, State::Stopped);
    return;
  }
  // The count and the line come before m_stage moves on, since StageLabel reads it. A stage
  // without a mission index passes silently.
  if (stage.mission) {
    ++m_missionsCompleted;
    Print(fmt::format("autoplay: {}: complete", StageLabel()));
  }
  m_step = 0;
  m_stepBegun = false;
  if (++m_stage >= m_plan.stages.size()) Finish(world, State::Finished);
}

// Records how the run ended and asks the world to quit. The state has to be set as well, since
// Done() is what keeps OnInput from playing on in any frame that still follows.
void AutoPlayer::Finish(World& world, State state) {
  m_state = state;
  world.RequestQuit();
}

// Prints the summary once, however often it is called. If the run was ended from outside while a
// step was under way, that step and its last reason are printed first.
void AutoPlayer::EndRun(const World& world) {
  if (m_ended) return;
  m_ended = true;
  if (!Done() && m_stage < m_plan.stages.size() && m_step < m_plan.stages[m_stage].steps.size()) {
    const AutoPlayStep& step = m_plan.stages[m_stage].steps[m_step];
    Print(fmt::format("autoplay: {}: {}: not finished when the run ended{}", StageLabel(), step.Describe(),
                      m_why.empty() ? "" : fmt::format(" ({})", m_why)));
  }
  std::string notes;
  // Each note follows the mission count, so coins noted as 120 reads "missions completed 2, coins
  // 120, frames ...".
  for (const auto& [name, value] : m_notes) notes += fmt::format(", {} {}", name, value);
  // m_wallStart is set by the first OnInput, so a run that ended before it reports 0 instead of a
  // time from an unset start.
  const double wall =
      m_started ? std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wallStart).count() : 0.0;
  const Clock& clock = world.GetClock();
  Print(fmt::format("autoplay: summary: missions completed {}{}, frames {}, game time {:.1f} s, wall time {:.1f} s",
                    m_missionsCompleted, notes, clock.frameCount, clock.time, wall));
}

} // namespace tq
