#pragma once
// An authored sequence: tracks that animate and switch scene objects over time. Stored as
// content/timelines/<name>.json:
//   { "duration": 6,                      (optional; default: the end of the last track item)
//     "tracks": [
//       { "type": "activation", "binding": "Lamp", "spans": [[1, 3], [4, 5.5]] },
//       { "type": "transform", "binding": "Crate", "smooth": true,
//         "keys": [ { "time": 0, "position": [0, 0, 0] }, { "time": 2, "position": [3, 0, 0],
//                   "rotation": [0, 90, 0], "scale": [1, 1, 1] } ] },
//       { "type": "signal", "binding": "Door", "signals": [ { "time": 2, "op": "Restart" },
//                                                            { "time": 4, "op": "SetActive", "arg": false } ] },
//       { "type": "humanoid", "binding": "Player", "clips": [ { "start": 0, "duration": 3,
//                   "clip": "Walk", "clipIn": 0, "speed": 1, "moveRoot": true } ] } ] }
// Each track may carry a "name" that bindings use instead of its path.

#include "engine/core/Asset.h"
#include "engine/core/Result.h"
#include "engine/timeline/TimelineTrack.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tq {

class TimelineAsset final : public Asset {
public:
  /// Folder below the content root that holds the timeline files.
  static constexpr const char* kFolder = "timelines";

  std::vector<TimelineTrack> tracks;
  double duration = 0.0; ///< seconds

  /// Reads a timeline document; `source` names the file in errors (with the JSON path).
  static Result<std::shared_ptr<TimelineAsset>> Parse(const nlohmann::json& doc, const std::string& source);
  /// Loads content/timelines/<name>.json (the Resources loader).
  static Result<std::shared_ptr<TimelineAsset>> LoadFromContent(const std::string& name);
};

} // namespace tq
