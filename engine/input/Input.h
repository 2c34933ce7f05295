#pragma once
// What the game reads about input this frame: touches, mouse, keyboard and the named axes and
// buttons. Reads the current InputSystem; with none, everything reads as untouched.
//
// Positions are screen pixels, origin bottom-left, y up. Mouse buttons: 0 left, 1 right, 2 middle.
// Named axes built in: "Horizontal", "Vertical" (WASD, arrows, left stick, on-screen joystick),
// "Mouse X", "Mouse Y" (pointer movement this frame × 0.1); buttons "Jump" (Space, pad A) and
// "Run" (Shift, pad B); any other name reads what VirtualInput and bindings give it. Main thread.

#include "engine/input/Key.h"
#include "engine/input/Touch.h"

#include <glm/vec2.hpp>
#include <string_view>

namespace tq {

class Input {
public:
  /// Fingers on the screen this frame, including those that lifted in this frame.
  static int TouchCount();
  /// Touch `index` (0..TouchCount()-1), in the order the fingers landed.
  static Touch GetTouch(int index);
  /// True when this platform reports touches as its pointer (a phone, or --touch).
  static bool TouchIsPointer();

  static glm::vec2 MousePosition();
  /// Wheel movement this frame (y > 0 away from the user).
  static glm::vec2 MouseScrollDelta();
  /// True in the frame the button went down.
  static bool GetMouseButtonDown(int button);
  /// True while the button is held.
  static bool GetMouseButton(int button);
  /// True in the frame the button went up.
  static bool GetMouseButtonUp(int button);

  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  /// True while any key or mouse button is held.
  static bool AnyKey();

  /// Named axis, -1..1, key sources eased in and out.
  static float GetAxis(std::string_view name);
  /// Named axis without easing.
  static float GetAxisRaw(std::string_view name);
  /// True while the named button is held by any of its sources.
  static bool GetButton(std::string_view name);
  /// True in the frame one of its sources pressed it.
  static bool GetButtonDown(std::string_view name);
  /// True in the frame one of its sources released it.
  static bool GetButtonUp(std::string_view name);
};

} // namespace tq
