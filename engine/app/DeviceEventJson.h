#pragma once
// The JSON form of a recorded device event, as input scripts carry it under "device" (the format
// is listed at the top of InputScript.h). The recorder writes it; the script reads it back.

#include "engine/core/Result.h"
#include "engine/input/InputSystem.h"

#include <nlohmann/json_fwd.hpp>

namespace tq {

class DeviceEventJson {
public:
  /// The "device" object of `event`. Named axes and buttons are not device events: nullopt.
  static std::optional<nlohmann::json> Write(const InputSystem::RecordedEvent& event);
  /// Reads a "device" object; the error says what is wrong (the caller adds file and path).
  static Result<InputSystem::RecordedEvent> Read(const nlohmann::json& device);
};

} // namespace tq
