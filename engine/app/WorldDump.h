#pragma once
// The --dump document: where every object of the running scenes ended up.
//
//   { "frame": 600, "scenes": [ { "name": "Drive", "objects": [
//       { "path": "Car/WheelFL", "activeSelf": true, "activeInHierarchy": true, "tag": "Untagged",
//         "layer": 0, "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z],
//         "components": [ { "type": "WheelCollider", "enabled": true } ] } ] } ] }
//
// Objects are listed depth first in scene order; positions are world metres, rotations world
// Euler degrees (Transform's Z, X, Y order), scales the lossy world scale. Components without an
// enabled flag read as enabled.

#include "engine/core/Result.h"

#include <filesystem>
#include <nlohmann/json_fwd.hpp>

namespace tq {

class World;

class WorldDump {
public:
  /// The document for the world as it is now.
  static nlohmann::json Build(const World& world);
  /// Writes Build() to `file` (atomically); the error names the file.
  static Result<void> Write(const World& world, const std::filesystem::path& file);
};

} // namespace tq
