#pragma once
// Named axes and buttons fed by code rather than by a device: the on-screen joystick and buttons,
// and anything else that wants to act like a control. Input::GetAxis / GetButton read these
// together with the keyboard and gamepad bindings; an axis reads its strongest source.
//
// A value set here holds until it is set again: an on-screen joystick sets its axes back to 0
// when the finger lifts, a button sets itself released. "Went down / up this frame" is measured
// against the running world's frame count, so a press made anywhere during frame N reads as down
// for the rest of frame N and not in frame N+1. Each world has its own controls. Main thread only.

#include <string_view>

namespace tq {

class VirtualInput {
public:
  /// Sets a named axis, clamped to -1..1 (NaN reads as 0). Called by on-screen controls.
  static void SetAxis(std::string_view name, float value);
  /// Presses (true) or releases (false) a named button. Called by on-screen controls; repeating
  /// the current state changes nothing.
  static void SetButton(std::string_view name, bool held);

  /// The virtual value of an axis (0 when never set).
  static float Axis(std::string_view name);
  /// True while the named virtual button is held.
  static bool Button(std::string_view name);
  /// True in the frame the named virtual button went down (also when released again that frame).
  static bool ButtonDown(std::string_view name);
  /// True in the frame the named virtual button went up.
  static bool ButtonUp(std::string_view name);

  /// Forgets every axis and button of the running world (tests).
  static void Clear();
};

} // namespace tq
