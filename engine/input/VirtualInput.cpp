#include "engine/input/VirtualInput.h"

#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

namespace tq {

namespace {

constexpr std::uint64_t kNever = UINT64_MAX;

struct ButtonState {
  bool held = false;
  std::uint64_t downFrame = kNever;
  std::uint64_t upFrame = kNever;
};

std::map<std::string, float, std::less<>>& Axes() {
  static std::map<std::string, float, std::less<>> axes;
  return axes;
}

std::map<std::string, ButtonState, std::less<>>& Buttons() {
  static std::map<std::string, ButtonState, std::less<>> buttons;
  return buttons;
}

std::uint64_t CurrentFrame() { return World::HasCurrent() ? World::Current().GetClock().frameCount : 0; }

const ButtonState* FindButton(std::string_view name) {
  auto it = Buttons().find(name);
  return it == Buttons().end() ? nullptr : &it->second;
}

} // namespace

void VirtualInput::SetAxis(std::string_view name, float value) {
  if (std::isnan(value)) value = 0.0f;
  value = std::clamp(value, -1.0f, 1.0f);
  auto it = Axes().find(name);
  if (it == Axes().end())
    Axes().emplace(std::string(name), value);
  else
    it->second = value;
}

void VirtualInput::SetButton(std::string_view name, bool held) {
  auto it = Buttons().find(name);
  if (it == Buttons().end()) it = Buttons().emplace(std::string(name), ButtonState{}).first;
  ButtonState& button = it->second;
  if (button.held == held) return;
  button.held = held;
  (held ? button.downFrame : button.upFrame) = CurrentFrame();
}

float VirtualInput::Axis(std::string_view name) {
  auto it = Axes().find(name);
  return it == Axes().end() ? 0.0f : it->second;
}

bool VirtualInput::Button(std::string_view name) {
  const ButtonState* b = FindButton(name);
  return b && b->held;
}

bool VirtualInput::ButtonDown(std::string_view name) {
  const ButtonState* b = FindButton(name);
  return b && b->downFrame == CurrentFrame();
}

bool VirtualInput::ButtonUp(std::string_view name) {
  const ButtonState* b = FindButton(name);
  return b && b->upFrame == CurrentFrame();
}

void VirtualInput::Clear() {
  Axes().clear();
  Buttons().clear();
}

} // namespace tq
