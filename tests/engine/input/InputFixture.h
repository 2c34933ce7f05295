/*
 * Gives input tests a ready world and builders for hand-made SDL events. A test builds an event
 * and passes it to the input system, or injects a value, then steps the world and reads the result
 * through Input. Each builder starts from a zeroed event and fills in just the fields it names.
 */
#pragma once
// A headless world with an input system first in its frame, on an 800×600 screen.

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/VirtualInput.h"
#include "engine/platform/Screen.h"
#include "tests/support/WorldFixture.h"

#include <SDL.h>
#include <string>
#include <vector>

namespace tq::test {

class InputFixture : public WorldFixture {
protected:
  InputFixture() {
    // The fixed size links the two coordinate kinds: SDL gives fingers as 0..1 and the mouse in
    // pixels, so a finger at x 0.5 is at pixel 400.
    Screen::Set(800, 600, 96.0f);
    world.AddSystem(input, SystemRank::Input);
  }
  // The world is in the base class and outlives the input member, so the system must leave it
  // first.
  ~InputFixture() override { world.RemoveSystem(input); }

  /// The touches of this frame as "id:Phase" strings, in order.
  static std::vector<std::string> Phases() {
    // Indexed by the phase's numeric value without a range check, so the names must stay in the
    // order of the enum.
    static const char* kNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    std::vector<std::string> out;
    for (int i = 0; i < Input::TouchCount(); ++i) {
      const Touch t = Input::GetTouch(i);
      out.push_back(std::to_string(t.fingerId) + ":" + kNames[static_cast<int>(t.phase)]);
    }
    return out;
  }

  // A key held down repeats in SDL as further key-down events with repeat set, so down and repeat
  // together imitate that.
  static SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  // which is the mouse id; SDL puts SDL_TOUCH_MOUSEID there for mouse events it makes from
  // touches.
  static SDL_Event MouseButtonEvent(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
  }
  static SDL_Event MouseMotionEvent(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
  }
  static SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // The value covers SDL's full range, -32768 to 32767. Pad 3 is the default here and in
  // PadButtonEvent, so both describe the same gamepad unless a test says otherwise.
  static SDL_Event PadAxisEvent(SDL_GameControllerAxis axis, Sint16 value, SDL_JoystickID pad = 3) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
  }
  static SDL_Event PadButtonEvent(SDL_GameControllerButton button, bool down, SDL_JoystickID pad = 3) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
  }

  InputSystem input;
};

} // namespace tq::test
