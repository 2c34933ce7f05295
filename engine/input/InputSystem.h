#pragma once
// Turns platform events into the per-frame input state the game reads through Input: touches
// with finger ids and phases, the mouse, the keyboard, gamepads and the named axes and buttons.
//
// Events (the host's SDL events, or events injected by the input script and tests) are queued as
// they arrive and applied, in arrival order, at the start of the next frame in OnInput. So:
//   - a key, mouse button or named button "went down / up" for exactly the one frame whose OnInput
//     applied the press / release; a press and a release queued for the same frame read as both
//     down and up in that frame (held reads false);
//   - a touch reads Began on its landing frame, Moved or Stationary while held, Ended or Canceled
//     on its lifting frame, and is gone the frame after. A finger that lands and lifts between two
//     frames still reads Began first: its end is carried to the next frame.
// Positions are screen pixels with the origin at the bottom-left and y up (SDL's top-left window
// points are converted on arrival). Named axes read the strongest of their sources: the virtual
// value (VirtualInput), key bindings, gamepad sticks and injected overrides.
//
// One InputSystem is current at a time (the most recently constructed); Input reads that one.
// Headless runs need no SDL initialisation at all. Main thread only.

#include "engine/core/FrameSystem.h"
#include "engine/input/Key.h"
#include "engine/input/Touch.h"

#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace tq {

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class GamepadButton {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};

class InputSystem final : public FrameSystem {
public:
  static constexpr int kMouseButtonCount = 5;    ///< 0 left, 1 right, 2 middle, 3 and 4 the side buttons
  static constexpr float kMouseAxisScale = 0.1f; ///< "Mouse X"/"Mouse Y" per pixel moved in a frame
  static constexpr float kKeyAxisSpeed = 3.0f;   ///< units per second GetAxis moves towards a key's value
  static constexpr float kStickDeadZone = 0.2f;  ///< stick deflection below this reads 0

  /// Starts with the default bindings (see BindDefaults).
  InputSystem();
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // Host side ---------------------------------------------------------------------------------

  /// Queues one SDL event for the next frame. The window host calls it for every event it polls.
  void HandleEvent(const SDL_Event& event);
  /// Starts SDL's game controller support; pads already plugged in arrive as device events.
  /// The window host calls it once after SDL_Init. Returns false (with one info line) when SDL
  /// cannot offer game controllers.
  bool EnableGamepads();
  /// --touch: the mouse's left button becomes finger 0 (a press lands it, motion moves it, the
  /// release lifts it), mouse buttons read as up, and Application reports a mobile platform.
  void SetTouchEmulation(bool enabled);
  bool TouchEmulation() const { return m_touchEmulation; }

  // Injection (input script, tests): queued exactly like device events ------------------------

  /// Lands a new finger at `position` (pixels, bottom-left origin); returns its finger id.
  int InjectTouchBegin(glm::vec2 position);
  /// Moves a finger that InjectTouchBegin returned.
  void InjectTouchMove(int fingerId, glm::vec2 position);
  /// Lifts a finger (Canceled instead of Ended when `cancelled`).
  void InjectTouchEnd(int fingerId, glm::vec2 position, bool cancelled = false);
  /// Moves the mouse pointer to `position` (pixels, bottom-left origin).
  void InjectMouseMove(glm::vec2 position);
  /// Presses or releases a mouse button (0 left, 1 right, 2 middle) at the current pointer.
  void InjectMouseButton(int button, bool down);
  /// Turns the mouse wheel (y > 0 away from the user).
  void InjectScroll(glm::vec2 delta);
  void InjectKey(Key key, bool down);
  /// Holds axis `name` at `value` (clamped -1..1) as one more source, for `frames` frames from the
  /// frame that applies it.
  void InjectAxis(std::string_view name, float value, int frames);
  /// Holds button `name` for `frames` frames from the frame that applies it (down in the first,
  /// up in the frame after the last).
  void InjectButton(std::string_view name, int frames);
  /// Sets a gamepad stick or trigger (-1..1, y up) or button of a pad that is not a device.
  void InjectGamepadAxis(GamepadAxis axis, float value);
  void InjectGamepadButton(GamepadButton button, bool down);
  /// The window lost focus: every key and mouse button is released, every touch cancelled.
  void InjectFocusLost();

  // Bindings ----------------------------------------------------------------------------------

  /// WASD and the arrows on "Horizontal"/"Vertical", Space on "Jump", the Shift keys on "Run",
  /// the left stick on "Horizontal"/"Vertical", pad A on "Jump" and pad B on "Run"; for menus,
  /// Enter, Space and pad A on "Submit" (also advancing dialogue and prompts), Escape and pad B on "Cancel", the pad's
  /// cross on "NavigateUp", "NavigateDown", "NavigateLeft" and "NavigateRight".
  void BindDefaults();
  /// Adds a pair of keys that drive axis `name` to -1 and +1.
  void BindAxisKeys(std::string_view name, Key negative, Key positive);
  /// Adds a gamepad axis as a source of axis `name`.
  void BindAxisGamepad(std::string_view name, GamepadAxis axis);
  /// Adds a key that holds button `name`.
  void BindButtonKey(std::string_view name, Key key);
  /// Adds a gamepad button that holds button `name`.
  void BindButtonGamepad(std::string_view name, GamepadButton button);
  /// Forgets every key and gamepad binding.
  void ClearBindings();

  // FrameSystem -------------------------------------------------------------------------------

  /// Applies the queued events: this frame's input state.
  void OnInput(World& world) override;

  // State of this frame (read through Input) --------------------------------------------------

  const std::vector<Touch>& Touches() const { return m_touches; }
  glm::vec2 MousePosition() const { return m_mousePosition; }
  /// Pointer movement this frame, pixels.
  glm::vec2 MouseDelta() const { return m_mouseDelta; }
  /// Wheel movement this frame.
  glm::vec2 ScrollDelta() const { return m_scrollDelta; }
  bool MouseButton(int button) const;
  bool MouseButtonDown(int button) const;
  bool MouseButtonUp(int button) const;
  bool KeyHeld(Key key) const;
  bool KeyDown(Key key) const;
  bool KeyUp(Key key) const;
  /// True while any key or mouse button is held.
  bool AnyKey() const;
  /// Axis `name` in -1..1 with key sources eased in and out ("Mouse X"/"Mouse Y": unclamped).
  float Axis(std::string_view name) const;
  /// Axis `name` with key sources at -1, 0 or 1 at once.
  float AxisRaw(std::string_view name) const;
  bool Button(std::string_view name) const;
  bool ButtonDown(std::string_view name) const;
  bool ButtonUp(std::string_view name) const;
  /// Gamepad axis after the dead zone, strongest of every pad (-1..1, y up).
  float GamepadAxisValue(GamepadAxis axis) const;

  // --- Recording --------------------------------------------------------------------------------
  /// One event as it reached the input system from a device or an injection (mouse moves and
  /// buttons, not the finger that touch emulation makes of them, so a replay under the same
  /// emulation makes that finger again).
  struct RecordedEvent {
    enum class Kind {
      TouchBegin,
      TouchMove,
      TouchEnd,
      TouchCancel,
      MouseMove,
      MouseButton,
      Scroll,
      Key,
      Axis,
      Button,
      PadAxis,
      PadButton,
      PadRemoved,
      FocusLost
    };
    Kind kind = Kind::MouseMove;
    int id = 0;               ///< finger, mouse button, Key, GamepadAxis or GamepadButton
    glm::vec2 position{0.0f}; ///< touch and mouse positions, scroll delta
    bool down = false;
    float value = 0.0f; ///< pad axis or named axis value
    int frames = 0;     ///< frames a named axis or button is held
    std::string name;   ///< named axis or button
  };
  /// Called once per event, in arrival order, with the frame whose input applies it; nullptr
  /// stops recording. Main thread.
  using Recorder = std::function<void(std::uint64_t frame, const RecordedEvent& event)>;
  void SetRecorder(Recorder recorder) { m_recorder = std::move(recorder); }

private:
  // The queue holds the kinds a recording reports, so one list serves both.
  using EventKind = RecordedEvent::Kind;
  struct Event {
    EventKind kind = EventKind::MouseMove;
    int id = 0;           // finger, mouse button, key, pad axis or pad button
    std::int64_t pad = 0; // pad instance
    glm::vec2 position{0.0f};
    bool down = false;
    float value = 0.0f;
    int frames = 0;
    std::string name;
  };
  struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
  };
  struct AxisBinding {
    std::vector<std::pair<Key, Key>> keys;
    std::vector<GamepadAxis> padAxes;
  };
  struct ButtonBinding {
    std::vector<Key> keys;
    std::vector<GamepadButton> padButtons;
  };
  struct AxisOverride {
    float value = 0.0f;
    std::uint64_t lastFrame = 0;
  };
  struct ButtonOverride {
    std::uint64_t firstFrame = 0;
    std::uint64_t lastFrame = 0;
  };
  struct Pad {
    std::array<float, static_cast<int>(GamepadAxis::Count)> axes{};
    std::array<bool, static_cast<int>(GamepadButton::Count)> buttons{};
  };
  static constexpr std::int64_t kInjectedPad = -1;

  void Queue(Event event) {
    if (m_recorder && m_deriving == 0) m_toRecord.push_back(event);
    m_queue.push_back(std::move(event));
  }
  void QueueMouseMove(glm::vec2 position);
  void QueueMouseButton(int button, bool down);
  int ClaimFinger();
  void ReleaseFinger(int fingerId);
  bool FingerClaimed(int fingerId) const;
  void HandleSdlMouse(const SDL_Event& e);
  void HandleSdlTouch(const SDL_Event& e);
  void HandleSdlPad(const SDL_Event& e);
  glm::vec2 WindowPointToPixels(std::uint32_t windowId, float x, float y) const;

  static bool IsTouch(EventKind kind);
  void BeginFrameState();
  void Apply(const Event& e);
  bool ApplyTouch(const Event& e); // false: the event waits for the next frame
  void ApplyFocusLost();
  bool FingerWaiting(int fingerId) const;
  void WaitBehind(Event&& e); // e and the rest of its finger's events wait for the next frame
  void RefreshPadButtons();
  void UpdateSmoothedAxes(float dt);
  static void Press(ButtonState& s, bool down);
  float KeyAxisRaw(const AxisBinding& b) const;
  float PadAxisSource(const AxisBinding& b) const;
  float StrongestOtherSource(std::string_view name) const;
  Touch* FindTouch(int fingerId);

  bool m_touchEmulation = false;
  bool m_setPlatformOverride = false;
  bool m_gamepadsStarted = false;
  bool m_mouseKnown = false;

  std::vector<Event> m_queue;
  Recorder m_recorder;
  std::vector<Event> m_toRecord; // queued since the last frame, for the recorder
  int m_deriving = 0;            // inside touch emulation making a finger of the mouse
  std::vector<Event> m_carried;
  std::vector<Event> m_frameEvents;  // this frame's, kept so a frame allocates nothing
  std::vector<int> m_waitingFingers; // fingers with an event carried to the next frame
  std::vector<bool> m_claimedFingers;
  std::map<std::int64_t, int> m_sdlFingers; // SDL finger id -> finger id
  int m_mouseFinger = -1;                   // the emulated finger while the left button is down
  glm::vec2 m_queuedMousePosition{0.0f};    // where the pointer is once the queue is applied
  std::map<std::int64_t, _SDL_GameController*> m_openPads;

  std::uint64_t m_frame = 0;
  std::vector<Touch> m_touches;
  glm::vec2 m_mousePosition{0.0f};
  glm::vec2 m_mouseDelta{0.0f};
  glm::vec2 m_scrollDelta{0.0f};
  std::array<ButtonState, kMouseButtonCount> m_mouseButtons{};
  std::array<ButtonState, kKeyCount> m_keys{};
  std::map<std::int64_t, Pad> m_pads;
  std::array<ButtonState, static_cast<int>(GamepadButton::Count)> m_padButtons{};

  std::map<std::string, AxisBinding, std::less<>> m_axisBindings;
  std::map<std::string, ButtonBinding, std::less<>> m_buttonBindings;
  std::map<std::string, float, std::less<>> m_smoothedKeyAxes;
  std::map<std::string, AxisOverride, std::less<>> m_axisOverrides;
  std::map<std::string, ButtonOverride, std::less<>> m_buttonOverrides;
};

} // namespace tq
