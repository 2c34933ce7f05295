/*
 * Static front for the game's input reads: they look up the running InputSystem and pass the
 * question on, except TouchIsPointer, which asks Application. Without a system, touches, mouse and
 * keys read as zero or false, while named axes and buttons fall back to VirtualInput.
 */
#include "engine/input/Input.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/VirtualInput.h"
#include "engine/platform/Application.h"

#include <cassert>

namespace tq {

namespace {
const InputSystem* Sys() { return World::RunningService<InputSystem>(); }
} // namespace

int Input::TouchCount() { return Sys() ? static_cast<int>(Sys()->Touches().size()) : 0; }

Touch Input::GetTouch(int index) {
  assert(index >= 0 && index < TouchCount() && "touch index out of range");
  // Asserts vanish under NDEBUG; a bad index then gives a default Touch rather than a read outside
  // the list. With no system the count is 0, so no index gets past this line to the Sys() call
  // below.
  if (index < 0 || index >= TouchCount()) return Touch{};
  return Sys()->Touches()[static_cast<size_t>(index)];
}

bool Input::TouchIsPointer() { return Application::IsMobilePlatform(); }

glm::vec2 Input::MousePosition() { return Sys() ? Sys()->MousePosition() : glm::vec2(0.0f); }
glm::vec2 Input::MouseScrollDelta() { return Sys() ? Sys()->ScrollDelta() : glm::vec2(0.0f); }
bool Input::GetMouseButtonDown(int button) { return Sys() && Sys()->MouseButtonDown(button); }
bool Input::GetMouseButton(int button) { return Sys() && Sys()->MouseButton(button); }
bool Input::GetMouseButtonUp(int button) { return Sys() && Sys()->MouseButtonUp(button); }

bool Input::GetKey(Key key) { return Sys() && Sys()->KeyHeld(key); }
bool Input::GetKeyDown(Key key) { return Sys() && Sys()->KeyDown(key); }
bool Input::GetKeyUp(Key key) { return Sys() && Sys()->KeyUp(key); }
bool Input::AnyKey() { return Sys() && Sys()->AnyKey(); }

// Without an input system the on-screen controls still answer.
float Input::GetAxis(std::string_view name) { return Sys() ? Sys()->Axis(name) : VirtualInput::Axis(name); }
// The fallback is the same call as in GetAxis: without a system there is no eased key value to
// leave out.
float Input::GetAxisRaw(std::string_view name) { return Sys() ? Sys()->AxisRaw(name) : VirtualInput::Axis(name); }
bool Input::GetButton(std::string_view name) { return Sys() ? Sys()->Button(name) : VirtualInput::Button(name); }
bool Input::GetButtonDown(std::string_view name) {
  return Sys() ? Sys()->ButtonDown(name) : VirtualInput::ButtonDown(name);
}
bool Input::GetButtonUp(std::string_view name) { return Sys() ? Sys()->ButtonUp(name) : VirtualInput::ButtonUp(name); }

} // namespace tq
