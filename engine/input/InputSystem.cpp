/*
 * Turns SDL events and injected ones into the input state the game reads for one frame.
 * HandleEvent and the Inject methods build the same kind of Event and queue it; finger ids are
 * claimed and freed right then, but what the game reads stays as it was. OnInput drains the queue:
 * it clears the last frame's edges and deltas, feeds the recorder, applies the events in order and
 * eases the key axes. Touch events that would hide a phase are carried to the next frame. The
 * reading methods combine this state with VirtualInput.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/VirtualInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace tq {

namespace {

// Picks the value further from zero and keeps its sign; on a tie the first argument wins, so
// Strongest(-1, 1) is -1. Sources are merged this way instead of summed, so two of them pushing
// the same way do not add up.
float Strongest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// Rescales what lies beyond the dead zone to start from 0, so the value does not jump at the edge.
// With a dead zone of 0.2, for example, an input of 0.6 gives 0.4 / 0.8 = 0.5, and full deflection
// still gives 1.
float ApplyDeadZone(float v) {
  const float magnitude = std::fabs(v);
  if (magnitude < InputSystem::kStickDeadZone) return 0.0f;
  const float scaled = std::min(1.0f, (magnitude - InputSystem::kStickDeadZone) / (1.0f - InputSystem::kStickDeadZone));
  return std::copysign(scaled, v);
}

// Lands exactly on `to` once it is within one step, so the value neither overshoots nor swings
// around its goal.
float MoveTowards(float from, float to, float step) {
  if (std::fabs(to - from) <= step) return to;
  return from + std::copysign(step, to - from);
}

// SDL numbers mouse buttons 1 left, 2 middle, 3 right; the game says 0 left, 1 right, 2 middle.
int GameMouseButton(int sdlButton) {
  switch (sdlButton) {
  case SDL_BUTTON_LEFT:
    return 0;
  case SDL_BUTTON_RIGHT:
    return 1;
  case SDL_BUTTON_MIDDLE:
    return 2;
  case SDL_BUTTON_X1:
    return 3;
  case SDL_BUTTON_X2:
    return 4;
  // HandleSdlMouse drops a negative result. Apply uses the number as an index into m_mouseButtons
  // without a check, so a new case has to stay below kMouseButtonCount.
  default:
    return -1;
  }
}

// Maps to the index used in a pad's `axes`; -1 means there is no matching GamepadAxis and the
// event is dropped.
int GamePadAxis(int sdlAxis) {
  switch (sdlAxis) {
  case SDL_CONTROLLER_AXIS_LEFTX:
    return static_cast<int>(GamepadAxis::LeftX);
  case SDL_CONTROLLER_AXIS_LEFTY:
    return static_cast<int>(GamepadAxis::LeftY);
  case SDL_CONTROLLER_AXIS_RIGHTX:
    return static_cast<int>(GamepadAxis::RightX);
  case SDL_CONTROLLER_AXIS_RIGHTY:
    return static_cast<int>(GamepadAxis::RightY);
  case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    return static_cast<int>(GamepadAxis::LeftTrigger);
  case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
    return static_cast<int>(GamepadAxis::RightTrigger);
  default:
    return -1;
  }
}

// Maps to the index used in a pad's `buttons`. SDL buttons without a case here, such as the guide
// button and the stick clicks, give -1 and are dropped.
int GamePadButton(int sdlButton) {
  switch (sdlButton) {
  case SDL_CONTROLLER_BUTTON_A:
    return static_cast<int>(GamepadButton::A);
  case SDL_CONTROLLER_BUTTON_B:
    return static_cast<int>(GamepadButton::B);
  case SDL_CONTROLLER_BUTTON_X:
    return static_cast<int>(GamepadButton::X);
  case SDL_CONTROLLER_BUTTON_Y:
    return static_cast<int>(GamepadButton::Y);
  case SDL_CONTROLLER_BUTTON_BACK:
    return static_cast<int>(GamepadButton::Back);
  case SDL_CONTROLLER_BUTTON_START:
    return static_cast<int>(GamepadButton::Start);
  case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    return static_cast<int>(GamepadButton::LeftShoulder);
  case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
    return static_cast<int>(GamepadButton::RightShoulder);
  case SDL_CONTROLLER_BUTTON_DPAD_UP:
    return static_cast<int>(GamepadButton::DpadUp);
  case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    return static_cast<int>(GamepadButton::DpadDown);
  case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    return static_cast<int>(GamepadButton::DpadLeft);
  case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    return static_cast<int>(GamepadButton::DpadRight);
  default:
    return -1;
  }
}

} // namespace

InputSystem::InputSystem() { BindDefaults(); }

InputSystem::~InputSystem() {
  // The pads are closed while the controller subsystem is still up; quitting it first would leave
  // these handles dangling.
  for (auto& [id, pad] : m_openPads) SDL_GameControllerClose(pad);
  if (m_gamepadsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // Undone only if this system set the override, so one set by someone else survives.
  if (m_setPlatformOverride) Application::SetPlatformOverride(std::nullopt);
}

// Host side -----------------------------------------------------------------------------------

void InputSystem::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    // Auto-repeat of a held key. Press would ignore a second down anyway; dropping it here keeps
    // it out of the queue.
    if (e.key.repeat) return;
    const Key key = KeyFromScancode(e.key.keysym.scancode);
    // Scancodes without a Key of their own come back as None and go no further.
    if (key != Key::None) InjectKey(key, e.type == SDL_KEYDOWN);
    return;
  }
  case SDL_MOUSEMOTION:
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
  case SDL_MOUSEWHEEL:
    HandleSdlMouse(e);
    return;
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP:
    HandleSdlTouch(e);
    return;
  case SDL_CONTROLLERDEVICEADDED:
  case SDL_CONTROLLERDEVICEREMOVED:
  case SDL_CONTROLLERAXISMOTION:
  case SDL_CONTROLLERBUTTONDOWN:
  case SDL_CONTROLLERBUTTONUP:
    HandleSdlPad(e);
    return;
  case SDL_WINDOWEVENT:
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) InjectFocusLost();
    return;
  default:
    return;
  }
}

void InputSystem::HandleSdlMouse(const SDL_Event& e) {
  // Under --touch the fingers arrive as fingers; SDL's mouse copies of them would land twice.
  const Uint32 which = e.type == SDL_MOUSEMOTION  ? e.motion.which
                       : e.type == SDL_MOUSEWHEEL ? e.wheel.which
                                                  : e.button.which;
  if (m_touchEmulation && which == SDL_TOUCH_MOUSEID) return;
  switch (e.type) {
  case SDL_MOUSEMOTION:
    QueueMouseMove(
        WindowPointToPixels(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
    return;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    // A button event carries its own position. Queuing it as a move first makes the press, or the
    // emulated finger it becomes, land where the click happened even if no motion event came
    // before.
    QueueMouseMove(
        WindowPointToPixels(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
    const int button = GameMouseButton(e.button.button);
    if (button >= 0) QueueMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
    return;
  }
  case SDL_MOUSEWHEEL: {
    // SDL marks the wheel as flipped when the system scrolls in the "natural" direction; negating
    // the amounts gives the same sign on both settings.
    const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    InjectScroll(glm::vec2(e.wheel.preciseX, e.wheel.preciseY) * flip);
    return;
  }
  default:
    return;
  }
}

void InputSystem::HandleSdlTouch(const SDL_Event& e) {
  if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return; // SDL's finger copies of the mouse; emulation is ours
  // Finger positions are fractions of the window, top-left origin.
  const glm::vec2 position(e.tfinger.x * static_cast<float>(Screen::Width()),
                           (1.0f - e.tfinger.y) * static_cast<float>(Screen::Height()));
  // SDL's finger ids can be any 64-bit number. m_sdlFingers maps them to the small reusable ids
  // from ClaimFinger, which are the ones the game sees.
  const std::int64_t sdlId = e.tfinger.fingerId;
  if (e.type == SDL_FINGERDOWN) {
    // A repeated landing would claim a second id and overwrite the first in the map, leaving the
    // first one claimed with nothing left to end it.
    if (m_sdlFingers.count(sdlId)) return;
    m_sdlFingers[sdlId] = InjectTouchBegin(position);
    return;
  }
  auto it = m_sdlFingers.find(sdlId);
  if (it == m_sdlFingers.end()) return; // landed before we listened
  if (e.type == SDL_FINGERMOTION) {
    InjectTouchMove(it->second, position);
  } else {
    // The end is injected before the entry goes, since it needs the mapped id; erasing then lets
    // SDL use the same finger id for a later landing.
    InjectTouchEnd(it->second, position);
    m_sdlFingers.erase(it);
  }
}

void InputSystem::HandleSdlPad(const SDL_Event& e) {
  switch (e.type) {
  case SDL_CONTROLLERDEVICEADDED: {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    // For the added event `which` is a device index, good only for opening. The other pad events
    // carry the instance id, so that is looked up below and used as the key of m_openPads.
    SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
    if (!pad) {
      Log::Warning("gamepad {} could not be opened: {}", e.cdevice.which, SDL_GetError());
      return;
    }
    const std::int64_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (m_openPads.count(instance)) {
      SDL_GameControllerClose(pad); // SDL counts opens; keep one
      return;
    }
    m_openPads[instance] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::Info("gamepad connected: {}", name ? name : "unnamed");
    return;
  }
  case SDL_CONTROLLERDEVICEREMOVED: {
    const std::int64_t instance = e.cdevice.which;
    if (auto it = m_openPads.find(instance); it != m_openPads.end()) {
      SDL_GameControllerClose(it->second);
      m_openPads.erase(it);
    }
    // Queued even for a pad that was not open here; erasing an unknown id from m_pads changes
    // nothing. Going through the queue keeps the removal behind the pad's earlier events.
    Event event;
    event.kind = EventKind::PadRemoved;
    event.pad = instance;
    Queue(std::move(event));
    return;
  }
  case SDL_CONTROLLERAXISMOTION: {
    const int axis = GamePadAxis(e.caxis.axis);
    if (axis < 0) return;
    // SDL's range is -32768..32767, so the lowest value divides to slightly below -1 and needs the
    // clamp.
    float value = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
    // SDL's sticks grow downwards; ours up, like the screen.
    if (axis == static_cast<int>(GamepadAxis::LeftY) || axis == static_cast<int>(GamepadAxis::RightY)) value = -value;
    Event event;
    event.kind = EventKind::PadAxis;
    event.pad = e.caxis.which;
    event.id = axis;
    event.value = value;
    Queue(std::move(event));
    return;
  }
  case SDL_CONTROLLERBUTTONDOWN:
  case SDL_CONTROLLERBUTTONUP: {
    const int button = GamePadButton(e.cbutton.button);
    if (button < 0) return;
    Event event;
    event.kind = EventKind::PadButton;
    event.pad = e.cbutton.which;
    event.id = button;
    event.down = e.type == SDL_CONTROLLERBUTTONDOWN;
    Queue(std::move(event));
    return;
  }
  default:
    return;
  }
}

// Scales from window points to drawable pixels and flips y to a bottom-left origin. In an 800x600
// window with a 1600x1200 drawable, the point (100, 50) becomes (200, 1200 - 100) = (200, 1100).
// Without video, or when the window is not found or has no size, the scale stays 1 and only the
// flip is done.
glm::vec2 InputSystem::WindowPointToPixels(std::uint32_t windowId, float x, float y) const {
  const float width = static_cast<float>(Screen::Width());
  const float height = static_cast<float>(Screen::Height());
  glm::vec2 scale(1.0f);
  // Mouse events come in window points; on high-density screens the drawable has more pixels.
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      if (w > 0 && h > 0) scale = glm::vec2(width / static_cast<float>(w), height / static_cast<float>(h));
    }
  }
  return {x * scale.x, height - y * scale.y};
}

// A repeated call returns true without starting the subsystem again, so the single quit in the
// destructor balances it. After a failure the flag stays false and the call can be tried again.
bool InputSystem::EnableGamepads() {
  if (m_gamepadsStarted) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Info("gamepads unavailable: {}", SDL_GetError());
    return false;
  }
  m_gamepadsStarted = true;
  return true;
}

void InputSystem::SetTouchEmulation(bool enabled) {
  if (enabled == m_touchEmulation) return;
  // Switching off with the emulated finger still down cancels that touch at the last queued mouse
  // position. Afterwards the mouse button's release is queued as a mouse event and would no longer
  // lift it.
  if (!enabled && m_mouseFinger >= 0) {
    // m_deriving is above zero while touch events made from mouse input are being queued, which
    // tells them apart from touches injected directly.
    ++m_deriving;
    InjectTouchEnd(m_mouseFinger, m_queuedMousePosition, true);
    --m_deriving;
    m_mouseFinger = -1;
  }
  m_touchEmulation = enabled;
  Application::SetPlatformOverride(enabled ? std::optional<PlatformKind>(PlatformKind::Android) : std::nullopt);
  m_setPlatformOverride = enabled;
}

// Injection -----------------------------------------------------------------------------------

int InputSystem::ClaimFinger() {
  // Takes the lowest free id, so ids stay small: with 0, 1 and 2 down, lifting 1 makes the next
  // finger 1 again. The list grows only when every id is in use.
  auto it = std::find(m_claimedFingers.begin(), m_claimedFingers.end(), false);
  // Worked out before push_back, which may move the storage and make `it` invalid. At the end of
  // the list this is the index the new entry will get.
  const int id = static_cast<int>(it - m_claimedFingers.begin());
  if (it == m_claimedFingers.end())
    m_claimedFingers.push_back(true);
  else
    *it = true;
  return id;
}

void InputSystem::ReleaseFinger(int fingerId) {
  if (fingerId >= 0 && fingerId < static_cast<int>(m_claimedFingers.size())) m_claimedFingers[fingerId] = false;
}

bool InputSystem::FingerClaimed(int fingerId) const {
  return fingerId >= 0 && fingerId < static_cast<int>(m_claimedFingers.size()) && m_claimedFingers[fingerId];
}

// Claims the id at once, so the caller can move or end the finger before the next OnInput has
// applied the landing. The id stays taken until InjectTouchEnd or a focus loss frees it.
int InputSystem::InjectTouchBegin(glm::vec2 position) {
  Event event;
  event.kind = EventKind::TouchBegin;
  event.id = ClaimFinger();
  event.position = position;
  Queue(event);
  return event.id;
}

void InputSystem::InjectTouchMove(int fingerId, glm::vec2 position) {
  if (!FingerClaimed(fingerId)) {
    Log::Warning("touch move for finger {}, which is not down", fingerId);
    return;
  }
  Event event;
  event.kind = EventKind::TouchMove;
  event.id = fingerId;
  event.position = position;
  Queue(std::move(event));
}

void InputSystem::InjectTouchEnd(int fingerId, glm::vec2 position, bool cancelled) {
  if (!FingerClaimed(fingerId)) {
    Log::Warning("touch end for finger {}, which is not down", fingerId);
    return;
  }
  Event event;
  event.kind = cancelled ? EventKind::TouchCancel : EventKind::TouchEnd;
  event.id = fingerId;
  event.position = position;
  Queue(std::move(event));
  // Freed when the end is queued, not when it is applied, so a new landing with the same id can
  // sit in the same batch. ApplyTouch keeps the two touches apart by making the second wait.
  ReleaseFinger(fingerId);
}

void InputSystem::QueueMouseMove(glm::vec2 position) {
  // m_mousePosition changes only when OnInput applies the move. This copy runs ahead of it, so
  // that a press queued in between starts the emulated finger at the newest position.
  m_queuedMousePosition = position;
  Event event;
  event.kind = EventKind::MouseMove;
  event.position = position;
  Queue(std::move(event));
  if (m_touchEmulation && m_mouseFinger >= 0) {
    ++m_deriving;
    InjectTouchMove(m_mouseFinger, position);
    --m_deriving;
  }
}

void InputSystem::QueueMouseButton(int button, bool down) {
  if (m_touchEmulation) {
    // A phone has one kind of pointer: the left button is a finger, the others do not exist.
    if (button != 0) return;
    // Lowers the depth again however the block is left. It is a counter and not a flag, so nested
    // uses do not switch each other off.
    struct Deriving {
      int& depth;
      explicit Deriving(int& d) : depth(d) { ++depth; }
      ~Deriving() { --depth; }
    } deriving(m_deriving);
    // Only a change of state passes: a second press while the finger is down, or a release without
    // one, queues nothing.
    if (down && m_mouseFinger < 0) {
      m_mouseFinger = InjectTouchBegin(m_queuedMousePosition);
    } else if (!down && m_mouseFinger >= 0) {
      InjectTouchEnd(m_mouseFinger, m_queuedMousePosition);
      m_mouseFinger = -1;
    }
    return;
  }
  Event event;
  event.kind = EventKind::MouseButton;
  event.id = button;
  event.down = down;
  Queue(std::move(event));
}

void InputSystem::InjectMouseMove(glm::vec2 position) { QueueMouseMove(position); }

void InputSystem::InjectMouseButton(int button, bool down) {
  // Apply indexes m_mouseButtons with this number directly, so the range has to be checked before
  // the event is queued.
  if (button < 0 || button >= kMouseButtonCount) {
    Log::Warning("mouse button {} does not exist (0..{})", button, kMouseButtonCount - 1);
    return;
  }
  QueueMouseButton(button, down);
}

void InputSystem::InjectScroll(glm::vec2 delta) {
  Event event;
  event.kind = EventKind::Scroll;
  event.position = delta;
  Queue(std::move(event));
}

void InputSystem::InjectKey(Key key, bool down) {
  // None and Count are not real keys; neither may become an index into m_keys.
  if (key == Key::None || key == Key::Count) return;
  Event event;
  event.kind = EventKind::Key;
  event.id = static_cast<int>(key);
  event.down = down;
  Queue(std::move(event));
}

void InputSystem::InjectAxis(std::string_view name, float value, int frames) {
  // The last held frame is worked out as the current frame + frames - 1, so a count below 1 would
  // end before it starts.
  if (frames < 1) {
    Log::Warning("axis '{}' held for {} frames: nothing to do", name, frames);
    return;
  }
  Event event;
  event.kind = EventKind::Axis;
  event.name = std::string(name);
  // std::clamp lets NaN through, because its comparisons are false for it, so NaN is turned into 0
  // separately.
  event.value = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
  event.frames = frames;
  Queue(std::move(event));
}

void InputSystem::InjectButton(std::string_view name, int frames) {
  if (frames < 1) {
    Log::Warning("button '{}' held for {} frames: nothing to do", name, frames);
    return;
  }
  Event event;
  event.kind = EventKind::Button;
  event.name = std::string(name);
  event.frames = frames;
  Queue(std::move(event));
}

// The value is stored under kInjectedPad as one more pad beside the real ones. It is not negated
// for the Y axes as HandleSdlPad does with SDL's values, so positive already means up here.
void InputSystem::InjectGamepadAxis(GamepadAxis axis, float value) {
  if (axis == GamepadAxis::Count) return;
  Event event;
  event.kind = EventKind::PadAxis;
  event.pad = kInjectedPad;
  event.id = static_cast<int>(axis);
  event.value = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
  Queue(std::move(event));
}

void InputSystem::InjectGamepadButton(GamepadButton button, bool down) {
  if (button == GamepadButton::Count) return;
  Event event;
  event.kind = EventKind::PadButton;
  event.pad = kInjectedPad;
  event.id = static_cast<int>(button);
  event.down = down;
  Queue(std::move(event));
}

void InputSystem::InjectFocusLost() {
  // The fingers and the emulated finger are lifted by the focus loss itself; free their ids now
  // so fingers landing after it get fresh ones in order.
  for (const auto& [sdlId, finger] : m_sdlFingers) ReleaseFinger(finger);
  m_sdlFingers.clear();
  if (m_mouseFinger >= 0) ReleaseFinger(m_mouseFinger);
  m_mouseFinger = -1;
  Event event;
  event.kind = EventKind::FocusLost;
  Queue(std::move(event));
}

// Bindings ------------------------------------------------------------------------------------

void InputSystem::BindDefaults() {
  // Each call adds a source to the name and replaces none, so "Horizontal" ends up with two key
  // pairs and a stick. A key may also serve several names: Space feeds both "Jump" and "Submit".
  BindAxisKeys("Horizontal", Key::A, Key::D);
  BindAxisKeys("Horizontal", Key::LeftArrow, Key::RightArrow);
  BindAxisKeys("Vertical", Key::S, Key::W);
  BindAxisKeys("Vertical", Key::DownArrow, Key::UpArrow);
  BindAxisGamepad("Horizontal", GamepadAxis::LeftX);
  BindAxisGamepad("Vertical", GamepadAxis::LeftY);
  BindButtonKey("Jump", Key::Space);
  BindButtonKey("Run", Key::LeftShift);
  BindButtonKey("Run", Key::RightShift);
  BindButtonGamepad("Jump", GamepadButton::A);
  BindButtonGamepad("Run", GamepadButton::B);
  // Menus: Enter or pad A presses, Escape or pad B goes back, the pad's cross moves the focus.
  BindButtonKey("Submit", Key::Return);
  BindButtonKey("Submit", Key::Space); // advances dialogue and prompts
  BindButtonGamepad("Submit", GamepadButton::A);
  BindButtonKey("Cancel", Key::Escape);
  BindButtonGamepad("Cancel", GamepadButton::B);
  BindButtonGamepad("NavigateUp", GamepadButton::DpadUp);
  BindButtonGamepad("NavigateDown", GamepadButton::DpadDown);
  BindButtonGamepad("NavigateLeft", GamepadButton::DpadLeft);
  BindButtonGamepad("NavigateRight", GamepadButton::DpadRight);
}

namespace {
// Finds or creates the entry for a name. The std::string is built only when the name is missing,
// so looking up a known name allocates nothing; the map type must accept a string_view in find.
template <typename Map> auto& Entry(Map& map, std::string_view name) {
  auto it = map.find(name);
  if (it == map.end()) it = map.emplace(std::string(name), typename Map::mapped_type{}).first;
  return it->second;
}
} // namespace

void InputSystem::BindAxisKeys(std::string_view name, Key negative, Key positive) {
  Entry(m_axisBindings, name).keys.emplace_back(negative, positive);
}

void InputSystem::BindAxisGamepad(std::string_view name, GamepadAxis axis) {
  Entry(m_axisBindings, name).padAxes.push_back(axis);
}

void InputSystem::BindButtonKey(std::string_view name, Key key) { Entry(m_buttonBindings, name).keys.push_back(key); }

void InputSystem::BindButtonGamepad(std::string_view name, GamepadButton button) {
  Entry(m_buttonBindings, name).padButtons.push_back(button);
}

void InputSystem::ClearBindings() {
  m_axisBindings.clear();
  m_buttonBindings.clear();
  // UpdateSmoothedAxes visits bound axes only, so a value left here would never ease back to 0 and
  // Axis would go on returning it.
  m_smoothedKeyAxes.clear();
}

// The frame -----------------------------------------------------------------------------------

void InputSystem::OnInput(World& world) {
  // Set before BeginFrameState, which compares the overrides' last frames with it.
  m_frame = world.GetClock().frameCount;
  BeginFrameState();
  static_assert(static_cast<int>(RecordedEvent::Kind::FocusLost) == static_cast<int>(EventKind::FocusLost) &&
                    static_cast<int>(RecordedEvent::Kind::PadAxis) == static_cast<int>(EventKind::PadAxis),
                "RecordedEvent::Kind lists the event kinds in the same order");
  if (m_recorder) {
    // Events are recorded under the frame that first takes them up. One that then waits for a
    // later frame goes to m_carried and not back into this list, so waiting does not record it
    // twice.
    for (const Event& e : m_toRecord) {
      RecordedEvent r;
      r.kind = e.kind;
      r.id = e.id;
      r.position = e.position;
      r.down = e.down;
      r.value = e.value;
      r.frames = e.frames;
      r.name = e.name;
      m_recorder(m_frame, r);
    }
  }
  m_toRecord.clear();

  // The two buffers trade places each frame, so both keep their capacity.
  m_frameEvents.clear();
  // Events held over from the last frame go in front of the new ones, as they are older. After the
  // swap m_carried is empty and collects what has to wait this time.
  m_frameEvents.swap(m_carried);
  m_frameEvents.insert(m_frameEvents.end(), std::make_move_iterator(m_queue.begin()),
                       std::make_move_iterator(m_queue.end()));
  m_queue.clear();

  // Once one event of a finger waits for the next frame, the rest of that finger's events wait
  // behind it, so each finger's phases keep their order.
  m_waitingFingers.clear();
  for (Event& e : m_frameEvents) {
    if (e.kind == EventKind::FocusLost) {
      // This may add cancels to m_carried, a different vector from the one being walked, so the
      // loop's references stay valid.
      ApplyFocusLost();
      continue;
    }
    if (IsTouch(e.kind)) {
      // A quick double tap, landing, lift, landing, lift in one batch with one id, spreads over
      // four frames: Began, Ended, Began, Ended. In the first the lift is refused and the rest
      // queue behind it; in the second the new landing is refused because the old touch has only
      // just ended. The waiting test comes first so that no later event overtakes.
      if (FingerWaiting(e.id) || !ApplyTouch(e)) WaitBehind(std::move(e));
      continue;
    }
    Apply(e);
  }
  m_frameEvents.clear();
  // Runs after the events, so a key pressed this frame already moves its axis. Unscaled time keeps
  // the easing going when game time is slowed or stopped.
  UpdateSmoothedAxes(world.GetClock().unscaledDeltaTime);
}

bool InputSystem::IsTouch(EventKind kind) {
  return kind == EventKind::TouchBegin || kind == EventKind::TouchMove || kind == EventKind::TouchEnd ||
         kind == EventKind::TouchCancel;
}

void InputSystem::BeginFrameState() {
  // A lifted touch is shown for the one frame in which it ended and goes now, which also frees its
  // id for a waiting landing.
  std::erase_if(m_touches,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : m_touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.0f);
  }
  m_mouseDelta = glm::vec2(0.0f);
  m_scrollDelta = glm::vec2(0.0f);
  for (ButtonState& s : m_mouseButtons) s.down = s.up = false;
  for (ButtonState& s : m_keys) s.down = s.up = false;
  for (ButtonState& s : m_padButtons) s.down = s.up = false;
  std::erase_if(m_axisOverrides, [this](const auto& entry) { return entry.second.lastFrame < m_frame; });
  // Kept one frame longer than an axis override, because ButtonUp reports the release in the frame
  // after the last held one. A button injected for 1 frame at frame 10 is held in 10, released in
  // 11 and erased in 12.
  std::erase_if(m_buttonOverrides, [this](const auto& entry) { return entry.second.lastFrame + 1 < m_frame; });
}

// Sets an edge only when the state really changes, so repeated downs or ups do nothing. A press
// and release within one frame leave `down` and `up` both true and `held` false; unlike a touch,
// nothing is carried over.
void InputSystem::Press(ButtonState& s, bool down) {
  if (down && !s.held) {
    s.held = true;
    s.down = true;
  } else if (!down && s.held) {
    s.held = false;
    s.up = true;
  }
}

// The pointer is good only until m_touches next grows or shrinks.
Touch* InputSystem::FindTouch(int fingerId) {
  for (Touch& t : m_touches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

// Applies one event to its finger and returns false if it must wait for a later frame. That
// happens when the event would overwrite a phase the game has not yet seen: a landing on a touch
// that just ended, or a lift in the frame of the landing.
bool InputSystem::ApplyTouch(const Event& e) {
  Touch* t = FindTouch(e.id);
  const bool lifted = t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
  switch (e.kind) {
  case EventKind::TouchBegin:
    if (lifted) return false; // the id's previous touch must be seen lifting first
    if (!t) {
      m_touches.push_back(Touch{e.id, e.position, glm::vec2(0.0f), TouchPhase::Began});
      return true;
    }
    [[fallthrough]]; // a second landing of a finger that is down: it moved
  case EventKind::TouchMove:
    // Events for a finger that is gone count as done; refusing them would carry them from frame to
    // frame without end. This happens, for example, when a focus loss has already cancelled the
    // touch.
    if (!t || lifted) return true;
    if (e.position != t->position) {
      // Adds up over the frame: moves from x = 10 to 14 and then to 20 give a delta of 10. A
      // finger that moves in its landing frame keeps the phase Began, so the landing is not
      // missed.
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    }
    return true;
  case EventKind::TouchEnd:
  case EventKind::TouchCancel:
    if (!t || lifted) return true;
    if (t->phase == TouchPhase::Began) return false; // it lands this frame and lifts the next
    t->deltaPosition += e.position - t->position;
    t->position = e.position;
    t->phase = e.kind == EventKind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
    return true;
  default:
    return true;
  }
}

bool InputSystem::FingerWaiting(int fingerId) const {
  return std::find(m_waitingFingers.begin(), m_waitingFingers.end(), fingerId) != m_waitingFingers.end();
}

void InputSystem::WaitBehind(Event&& e) {
  if (!FingerWaiting(e.id)) m_waitingFingers.push_back(e.id);
  m_carried.push_back(std::move(e));
}

void InputSystem::ApplyFocusLost() {
  for (ButtonState& s : m_keys) Press(s, false);
  for (ButtonState& s : m_mouseButtons) Press(s, false);
  std::vector<int> live;
  for (const Touch& t : m_touches)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) live.push_back(t.fingerId);
  for (int finger : live) {
    Event cancel;
    cancel.kind = EventKind::TouchCancel;
    cancel.id = finger;
    // Not null: the id was just taken from m_touches, and a cancel changes the phase but removes
    // nothing.
    cancel.position = FindTouch(finger)->position;
    // A finger that landed this very frame refuses the cancel, as it would a lift; it shows as
    // Began now and as Canceled in the next frame.
    if (FingerWaiting(finger) || !ApplyTouch(cancel)) WaitBehind(std::move(cancel));
  }
}

void InputSystem::Apply(const Event& e) {
  switch (e.kind) {
  case EventKind::MouseMove:
    // Several moves in one frame add up to the whole distance travelled.
    if (m_mouseKnown) m_mouseDelta += e.position - m_mousePosition;
    m_mousePosition = e.position;
    m_mouseKnown = true; // the first position is where the pointer is, not a movement
    return;
  case EventKind::MouseButton:
    Press(m_mouseButtons[e.id], e.down);
    return;
  case EventKind::Scroll:
    m_scrollDelta += e.position;
    return;
  case EventKind::Key:
    Press(m_keys[e.id], e.down);
    return;
  case EventKind::Axis:
    // A newer override replaces the running one outright, value and length. Held for 3 frames from
    // frame 10, it ends with frame 12.
    m_axisOverrides[e.name] = AxisOverride{e.value, m_frame + static_cast<std::uint64_t>(e.frames) - 1};
    return;
  case EventKind::Button: {
    const std::uint64_t last = m_frame + static_cast<std::uint64_t>(e.frames) - 1;
    auto it = m_buttonOverrides.find(e.name);
    // A hold still running is only lengthened, never shortened, and keeps its firstFrame, so
    // ButtonDown does not fire again. With 10..12 held, 5 more frames asked for at frame 11 move
    // the end to 15. One that has already run out starts over as a new press.
    if (it != m_buttonOverrides.end() && it->second.lastFrame >= m_frame)
      it->second.lastFrame = std::max(it->second.lastFrame, last);
    else
      m_buttonOverrides[e.name] = ButtonOverride{m_frame, last};
    return;
  }
  case EventKind::PadAxis:
    // The first event of a pad creates its entry, so pads need no separate registration before
    // they send input.
    m_pads[e.pad].axes[e.id] = e.value;
    return;
  case EventKind::PadButton:
    m_pads[e.pad].buttons[e.id] = e.down;
    RefreshPadButtons();
    return;
  case EventKind::PadRemoved:
    m_pads.erase(e.pad);
    RefreshPadButtons();
    return;
  default:
    return;
  }
}

// A button counts as held while any pad holds it, so letting go on one pad gives no release as
// long as another still presses it. Calling this after a pad is removed releases what only that
// pad was holding.
void InputSystem::RefreshPadButtons() {
  for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) {
    bool held = false;
    for (const auto& [id, pad] : m_pads) held = held || pad.buttons[b];
    Press(m_padButtons[b], held);
  }
}

void InputSystem::UpdateSmoothedAxes(float dt) {
  // The largest change in this frame; going from 0 to a full press takes 1 / kKeyAxisSpeed
  // seconds.
  const float step = kKeyAxisSpeed * dt;
  for (const auto& [name, binding] : m_axisBindings) {
    if (binding.keys.empty()) continue;
    const float raw = KeyAxisRaw(binding);
    // A new axis starts from 0, the value-initialised float, and eases in from there.
    float& value = Entry(m_smoothedKeyAxes, name);
    // Reversing snaps through zero, so a change of direction answers at once.
    if (raw != 0.0f && value != 0.0f && (raw > 0.0f) != (value > 0.0f)) value = 0.0f;
    value = MoveTowards(value, raw, step);
  }
}

// Reading -------------------------------------------------------------------------------------

bool InputSystem::MouseButton(int button) const {
  return button >= 0 && button < kMouseButtonCount && m_mouseButtons[button].held;
}
bool InputSystem::MouseButtonDown(int button) const {
  return button >= 0 && button < kMouseButtonCount && m_mouseButtons[button].down;
}
bool InputSystem::MouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtonCount && m_mouseButtons[button].up;
}

namespace {
// None and Count lie outside, so a key that passes can index m_keys.
bool ValidKey(Key key) { return key > Key::None && key < Key::Count; }
} // namespace

bool InputSystem::KeyHeld(Key key) const { return ValidKey(key) && m_keys[static_cast<int>(key)].held; }
bool InputSystem::KeyDown(Key key) const { return ValidKey(key) && m_keys[static_cast<int>(key)].down; }
bool InputSystem::KeyUp(Key key) const { return ValidKey(key) && m_keys[static_cast<int>(key)].up; }

bool InputSystem::AnyKey() const {
  auto held = [](const ButtonState& s) { return s.held; };
  return std::any_of(m_keys.begin(), m_keys.end(), held) ||
         std::any_of(m_mouseButtons.begin(), m_mouseButtons.end(), held);
}

float InputSystem::GamepadAxisValue(GamepadAxis axis) const {
  if (axis == GamepadAxis::Count) return 0.0f;
  float strongest = 0.0f;
  // The dead zone is applied to each pad by itself, so the drift of an idle stick reads as 0 and
  // does not reach the result. The value keeps its sign, whichever pad it came from.
  for (const auto& [id, pad] : m_pads)
    strongest = Strongest(strongest, ApplyDeadZone(pad.axes[static_cast<int>(axis)]));
  return strongest;
}

float InputSystem::KeyAxisRaw(const AxisBinding& b) const {
  float strongest = 0.0f;
  // Both keys of a pair cancel to 0, but another pair can still decide: A and D with RightArrow
  // give 1. If two pairs pull opposite ways equally hard, the one bound first wins, so A with
  // RightArrow gives -1 under the default bindings.
  for (const auto& [negative, positive] : b.keys)
    strongest = Strongest(strongest, (KeyHeld(positive) ? 1.0f : 0.0f) - (KeyHeld(negative) ? 1.0f : 0.0f));
  return strongest;
}

float InputSystem::PadAxisSource(const AxisBinding& b) const {
  float strongest = 0.0f;
  for (GamepadAxis axis : b.padAxes) strongest = Strongest(strongest, GamepadAxisValue(axis));
  return strongest;
}

// Everything except the keys, which Axis and AxisRaw treat differently: one reads the eased value,
// the other the plain one. VirtualInput comes first and so wins ties with the sources after it.
float InputSystem::StrongestOtherSource(std::string_view name) const {
  float strongest = VirtualInput::Axis(name);
  if (auto it = m_axisOverrides.find(name); it != m_axisOverrides.end() && it->second.lastFrame >= m_frame)
    strongest = Strongest(strongest, it->second.value);
  if (auto it = m_axisBindings.find(name); it != m_axisBindings.end())
    strongest = Strongest(strongest, PadAxisSource(it->second));
  if (name == "Mouse X") strongest = Strongest(strongest, m_mouseDelta.x * kMouseAxisScale);
  if (name == "Mouse Y") strongest = Strongest(strongest, m_mouseDelta.y * kMouseAxisScale);
  return strongest;
}

float InputSystem::Axis(std::string_view name) const {
  float keys = 0.0f;
  // Missing until the first UpdateSmoothedAxes after binding, and for axes without keys; they then
  // count as 0 here.
  if (auto it = m_smoothedKeyAxes.find(name); it != m_smoothedKeyAxes.end()) keys = it->second;
  return Strongest(StrongestOtherSource(name), keys);
}

float InputSystem::AxisRaw(std::string_view name) const {
  float keys = 0.0f;
  // Read straight from the key states, so a press gives the full -1 or 1 in the same frame while
  // Axis is still easing towards it.
  if (auto it = m_axisBindings.find(name); it != m_axisBindings.end()) keys = KeyAxisRaw(it->second);
  return Strongest(StrongestOtherSource(name), keys);
}

// True as soon as one source holds the button; a name with no binding can still be held by
// VirtualInput or an injected press. The override's window includes both its first and its last
// frame.
bool InputSystem::Button(std::string_view name) const {
  if (VirtualInput::Button(name)) return true;
  if (auto it = m_buttonOverrides.find(name);
      it != m_buttonOverrides.end() && it->second.firstFrame <= m_frame && m_frame <= it->second.lastFrame)
    return true;
  auto it = m_buttonBindings.find(name);
  if (it == m_buttonBindings.end()) return false;
  for (Key k : it->second.keys)
    if (KeyHeld(k)) return true;
  for (GamepadButton b : it->second.padButtons)
    if (m_padButtons[static_cast<int>(b)].held) return true;
  return false;
}

// Reports the edge of a single source, not of the merged button: with Space already held, pressing
// pad A makes "Jump" go down a second time.
bool InputSystem::ButtonDown(std::string_view name) const {
  if (VirtualInput::ButtonDown(name)) return true;
  if (auto it = m_buttonOverrides.find(name); it != m_buttonOverrides.end() && it->second.firstFrame == m_frame)
    return true;
  auto it = m_buttonBindings.find(name);
  if (it == m_buttonBindings.end()) return false;
  for (Key k : it->second.keys)
    if (KeyDown(k)) return true;
  for (GamepadButton b : it->second.padButtons)
    if (m_padButtons[static_cast<int>(b)].down) return true;
  return false;
}

// Like ButtonDown, this looks at each source alone, so it can be true while Button is too: Space
// is let go but pad A still holds "Jump".
bool InputSystem::ButtonUp(std::string_view name) const {
  if (VirtualInput::ButtonUp(name)) return true;
  // The frame after the last held one; BeginFrameState keeps the ended override just long enough
  // for this test.
  if (auto it = m_buttonOverrides.find(name); it != m_buttonOverrides.end() && it->second.lastFrame + 1 == m_frame)
    return true;
  auto it = m_buttonBindings.find(name);
  if (it == m_buttonBindings.end()) return false;
  for (Key k : it->second.keys)
    if (KeyUp(k)) return true;
  for (GamepadButton b : it->second.padButtons)
    if (m_padButtons[static_cast<int>(b)].up) return true;
  return false;
}

} // namespace tq
