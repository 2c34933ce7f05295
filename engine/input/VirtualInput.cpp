/*
 * Keeps named axis values and button states in the running world and answers questions about them.
 * Setters go through Write, which logs and drops the change when no world runs, while queries go
 * through Read, which then falls back to empty maps. A button change stamps the world's frame
 * count, and the down and up queries compare that stamp with the current frame, so nothing has to
 * be reset between frames.
 */
#include "engine/input/VirtualInput.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

namespace tq {

namespace {

// Marks an edge that has not happened yet, so a new button matches neither the down nor the up
// query, even in frame 0.
constexpr std::uint64_t kNever = UINT64_MAX;

struct ButtonState {
  bool held = false;
  std::uint64_t downFrame = kNever;
  std::uint64_t upFrame = kNever;
};

// The controls of one world: two worlds' joysticks never mix.
struct Controls {
  std::map<std::string, float, std::less<>> axes;
  std::map<std::string, ButtonState, std::less<>> buttons;
};

// Reads without a world see controls at rest.
const Controls& Read() {
  static const Controls kAtRest;
  World* world = World::TryRunning();
  return world ? world->Ensure<Controls>() : kAtRest;
}

Controls* Write() {
  if (World* world = World::TryRunning()) return &world->Ensure<Controls>();
  Log::Error("VirtualInput: no world is running; the control change is dropped");
  return nullptr;
}

std::uint64_t CurrentFrame() {
  const World* world = World::TryRunning();
  return world ? world->GetClock().frameCount : 0;
}

const ButtonState* FindButton(std::string_view name) {
  const auto& buttons = Read().buttons;
  auto it = buttons.find(name);
  return it == buttons.end() ? nullptr : &it->second;
}

} // namespace

void VirtualInput::SetAxis(std::string_view name, float value) {
  // std::clamp would let NaN through, because both of its comparisons are false for NaN.
  if (std::isnan(value)) value = 0.0f;
  value = std::clamp(value, -1.0f, 1.0f);
  Controls* controls = Write();
  if (!controls) return;
  auto& axes = controls->axes;
  auto it = axes.find(name);
  if (it == axes.end())
    axes.emplace(std::string(name), value);
  else
    it->second = value;
}

void VirtualInput::SetButton(std::string_view name, bool held) {
  Controls* controls = Write();
  if (!controls) return;
  auto& buttons = controls->buttons;
  auto it = buttons.find(name);
  if (it == buttons.end()) it = buttons.emplace(std::string(name), ButtonState{}).first;
  ButtonState& button = it->second;
  // A repeated state must return before the stamp below; otherwise a control that sets true every
  // frame would read as newly pressed every frame.
  if (button.held == held) return;
  button.held = held;
  (held ? button.downFrame : button.upFrame) = CurrentFrame();
}

float VirtualInput::Axis(std::string_view name) {
  const auto& axes = Read().axes;
  auto it = axes.find(name);
  return it == axes.end() ? 0.0f : it->second;
}

bool VirtualInput::Button(std::string_view name) {
  const ButtonState* b = FindButton(name);
  return b && b->held;
}

bool VirtualInput::ButtonDown(std::string_view name) {
  const ButtonState* b = FindButton(name);
  // An unknown name gives a null pointer and reads as not pressed.
  return b && b->downFrame == CurrentFrame();
}

bool VirtualInput::ButtonUp(std::string_view name) {
  const ButtonState* b = FindButton(name);
  return b && b->upFrame == CurrentFrame();
}

void VirtualInput::Clear() {
  if (World* world = World::TryRunning()) world->Ensure<Controls>() = Controls{};
}

} // namespace tq
