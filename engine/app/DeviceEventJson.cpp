/*
 * Turns one recorded input event into a small JSON object and back. One key names the kind of
 * event and holds its main value, and "down", "finger" or "value" stand beside it when the kind
 * needs them. Write and Read share the same name tables, so a name written by one is found by the
 * other. Read first settles which kind the object names, then checks and converts that kind's
 * fields. It returns at the first problem, with a message that starts with the key at fault, or
 * with a bare colon when the object as a whole is wrong.
 */
#include "engine/app/DeviceEventJson.h"

#include <array>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <string_view>

namespace tq {

namespace {

using nlohmann::json;
using Kind = InputSystem::RecordedEvent::Kind;

// A name's position is the GamepadAxis value stored in the event's id, so the order must follow
// the enum: "RightX" stands at 2 and reads back as 2.
constexpr std::array<std::string_view, static_cast<int>(GamepadAxis::Count)> kAxes{
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
// Indexed by GamepadButton in the same way. A name out of place would make scripts press a
// different button.
constexpr std::array<std::string_view, static_cast<int>(GamepadButton::Count)> kButtons{
    "A",      "B",        "X",        "Y",        "Back", "Start", "LeftShoulder", "RightShoulder",
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};

struct KindName {
  Kind kind;
  std::string_view name;
};
// Kind::Axis and Kind::Button have no entry, so Read cannot produce them, just as Write refuses
// them.
constexpr KindName kKinds[] = {{Kind::TouchBegin, "touchBegin"}, {Kind::TouchMove, "touchMove"},
                               {Kind::TouchEnd, "touchEnd"},     {Kind::TouchCancel, "touchCancel"},
                               {Kind::MouseMove, "mouseMove"},   {Kind::MouseButton, "mouseButton"},
                               {Kind::Scroll, "scroll"},         {Kind::Key, "key"},
                               {Kind::PadAxis, "padAxis"},       {Kind::PadButton, "padButton"},
                               {Kind::PadRemoved, "padRemoved"}, {Kind::FocusLost, "focusLost"}};

json Point(glm::vec2 p) { return json::array({p.x, p.y}); }

// Type and size are tested before the elements are touched, so [5], "5" or [1, null] end in the
// error message and not in an exception from the JSON library.
Result<glm::vec2> ReadPoint(const json& v, std::string_view key) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() || !std::isfinite(v[0].get<double>()) ||
      !std::isfinite(v[1].get<double>()))
    return Error{fmt::format("/{}: must be a point [x, y] in pixels", key)};
  return glm::vec2(v[0].get<float>(), v[1].get<float>());
}

Result<bool> ReadDown(const json& device) {
  if (!device.contains("down") || !device["down"].is_boolean()) return Error{"/down: must be true or false"};
  return device["down"].get<bool>();
}

// Returns the index of the name in the table, which is the enum value the event carries. The match
// is exact, so "leftx" fails, and the error lists the names that would do.
template <size_t N>
Result<int> ReadName(const json& v, const std::array<std::string_view, N>& names, std::string_view key) {
  if (v.is_string())
    for (size_t i = 0; i < N; ++i)
      if (names[i] == v.get<std::string>()) return static_cast<int>(i);
  return Error{fmt::format("/{}: must be one of {}", key, fmt::join(names, ", "))};
}

} // namespace

std::optional<json> DeviceEventJson::Write(const InputSystem::RecordedEvent& e) {
  json d = json::object();
  switch (e.kind) {
  case Kind::TouchBegin:
  case Kind::TouchMove:
  case Kind::TouchEnd:
  case Kind::TouchCancel:
    // The four touch kinds differ only in their key, which the table supplies.
    for (const auto& k : kKinds)
      if (k.kind == e.kind) d[std::string(k.name)] = Point(e.position);
    d["finger"] = e.id;
    return d;
  case Kind::MouseMove:
    d["mouseMove"] = Point(e.position);
    return d;
  case Kind::MouseButton:
    d["mouseButton"] = e.id;
    d["down"] = e.down;
    return d;
  case Kind::Scroll:
    d["scroll"] = Point(e.position);
    return d;
  case Kind::Key:
    d["key"] = std::string(KeyName(static_cast<Key>(e.id)));
    d["down"] = e.down;
    return d;
  case Kind::PadAxis:
    // The id is tested while still signed; a negative one cast to size_t would index far outside
    // the table.
    if (e.id < 0 || e.id >= static_cast<int>(kAxes.size())) return std::nullopt;
    d["padAxis"] = std::string(kAxes[static_cast<size_t>(e.id)]);
    d["value"] = e.value;
    return d;
  case Kind::PadButton:
    if (e.id < 0 || e.id >= static_cast<int>(kButtons.size())) return std::nullopt;
    d["padButton"] = std::string(kButtons[static_cast<size_t>(e.id)]);
    d["down"] = e.down;
    return d;
  case Kind::PadRemoved:
    d["padRemoved"] = true;
    return d;
  case Kind::FocusLost:
    d["focusLost"] = true;
    return d;
  case Kind::Axis:
  case Kind::Button:
    return std::nullopt;
  }
  return std::nullopt;
}

Result<InputSystem::RecordedEvent> DeviceEventJson::Read(const json& device) {
  if (!device.is_object())
    return Error{": must be an object with one device event, e.g. {\"key\": \"W\", \"down\": true}"};
  InputSystem::RecordedEvent e;
  const KindName* found = nullptr;
  // One pass finds the kind and refuses unknown keys. The companion keys pass here whatever the
  // kind is; the cases below look only at those they need.
  for (const auto& [key, _] : device.items()) {
    const KindName* kind = nullptr;
    for (const auto& k : kKinds)
      if (k.name == key) kind = &k;
    if (kind) {
      // {"key": "W", "scroll": [0, 1]} stops here, since the order of two events in one object
      // would be undefined.
      if (found) return Error{fmt::format(": one device event per entry, found {} and {}", found->name, kind->name)};
      found = kind;
    } else if (key != "down" && key != "finger" && key != "value") {
      return Error{fmt::format("/{}: unknown key '{}'", key, key)};
    }
  }
  if (!found)
    return Error{": names no device event (mouseMove, mouseButton, scroll, key, touchBegin, touchMove, "
                 "touchEnd, touchCancel, padAxis, padButton, padRemoved, focusLost)"};
  e.kind = found->kind;
  const std::string key(found->name);
  const json& v = device[key];
  switch (e.kind) {
  case Kind::TouchBegin:
  case Kind::TouchMove:
  case Kind::TouchEnd:
  case Kind::TouchCancel: {
    auto at = ReadPoint(v, key);
    if (!at) return Error{at.ErrorMessage()};
    // A finger written as 2.0 is refused too, because the library counts it as a float and not as
    // an integer.
    if (!device.contains("finger") || !device["finger"].is_number_integer() || device["finger"].get<int>() < 0)
      return Error{"/finger: must be a whole number from 0"};
    e.position = at.Value();
    e.id = device["finger"].get<int>();
    return e;
  }
  case Kind::MouseMove:
  case Kind::Scroll: {
    auto at = ReadPoint(v, key);
    if (!at) return Error{at.ErrorMessage()};
    e.position = at.Value();
    return e;
  }
  case Kind::MouseButton: {
    if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() >= InputSystem::kMouseButtonCount)
      return Error{fmt::format("/mouseButton: must be 0 to {}", InputSystem::kMouseButtonCount - 1)};
    auto down = ReadDown(device);
    if (!down) return Error{down.ErrorMessage()};
    e.id = v.get<int>();
    e.down = down.Value();
    return e;
  }
  case Kind::Key: {
    const auto k = v.is_string() ? KeyFromName(v.get<std::string>()) : std::nullopt;
    // A value that is not a string takes the same path as an unknown name. Key::None is refused
    // even if its name is recognised, as it stands for no key.
    if (!k || *k == Key::None) return Error{"/key: must be a key name such as \"W\", \"Space\" or \"LeftShift\""};
    auto down = ReadDown(device);
    if (!down) return Error{down.ErrorMessage()};
    e.id = static_cast<int>(*k);
    e.down = down.Value();
    return e;
  }
  case Kind::PadAxis: {
    auto axis = ReadName(v, kAxes, key);
    if (!axis) return Error{axis.ErrorMessage()};
    // Both ends are allowed: -1 and 1 pass, 1.01 does not.
    if (!device.contains("value") || !device["value"].is_number() || !std::isfinite(device["value"].get<double>()) ||
        std::abs(device["value"].get<double>()) > 1.0)
      return Error{"/value: must be a number from -1 to 1"};
    e.id = axis.Value();
    e.value = device["value"].get<float>();
    return e;
  }
  case Kind::PadButton: {
    auto button = ReadName(v, kButtons, key);
    if (!button) return Error{button.ErrorMessage()};
    auto down = ReadDown(device);
    if (!down) return Error{down.ErrorMessage()};
    e.id = button.Value();
    e.down = down.Value();
    return e;
  }
  case Kind::PadRemoved:
  case Kind::FocusLost:
    // The value carries no information, but it must be the boolean itself: 1 or "true" is refused.
    if (v != true) return Error{fmt::format("/{}: must be true", key)};
    return e;
  // Listed so that the switch names these kinds as well; with no entry in kKinds they are not
  // reached from a parsed object.
  case Kind::Axis:
  case Kind::Button:
    break;
  }
  return Error{": not a device event"};
}

} // namespace tq
