#pragma once
// One track of a timeline asset: what it drives (an object named by a path in the scene) and
// its content in seconds from the timeline's start.
//   Activation  the object is active inside its spans [start, end) and inactive outside them
//   Transform   the object's local position, rotation (Euler degrees) and scale follow keys
//   Signal      operations called by name on the object (or its components) at given times
//   Humanoid    clips played on a bound character, optionally moving its root

#include "engine/reflect/Arg.h"

#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tq {

enum class TimelineTrackKind { Activation, Transform, Signal, Humanoid };

struct TimelineTrack {
  struct Span {
    double start = 0.0;
    double end = 0.0;
  };
  struct Key {
    double time = 0.0;
    std::optional<glm::vec3> position;
    std::optional<glm::vec3> rotation; ///< Euler degrees
    std::optional<glm::vec3> scale;
  };
  struct Signal {
    double time = 0.0;
    std::string operation;
    Arg argument; ///< none, bool, int, float or string
  };
  struct Clip {
    double start = 0.0;
    double duration = 0.0;
    std::string clip;
    double clipIn = 0.0; ///< seconds into the clip at the span's start
    double speed = 1.0;
    bool moveRoot = false;
  };

  TimelineTrackKind kind = TimelineTrackKind::Activation;
  std::string name;    ///< how bindings name the track; defaults to the binding path
  std::string binding; ///< path of the scene object from a root ("Car/Body"); may be empty
  std::vector<Span> spans;
  std::vector<Key> keys;       ///< in time order
  bool smooth = true;          ///< transform keys: a curve through the keys (false: straight lines)
  std::vector<Signal> signals; ///< in time order
  std::vector<Clip> clips;     ///< in time order

  /// The last moment anything on this track happens, seconds.
  double End() const;
};

} // namespace tq
