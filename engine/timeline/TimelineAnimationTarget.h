#pragma once
// What a humanoid animation track needs of the character it is bound to. The animation module's
// controller implements it; the timeline knows nothing else about animation.
//
// While a timeline drives a character it calls BeginTimelineControl once, then SampleClip each
// frame with the clip and the time inside it, and EndTimelineControl when the clip span ends or
// the timeline stops. With root motion on, RootMotion gives how far the clip moves the
// character between two clip times, in the character's own axes, and the track moves the
// bound object by it.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace tq {

class TimelineAnimationTarget {
public:
  struct Motion {
    glm::vec3 position{0.0f};                   ///< metres, in the character's axes
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; ///< turn about the character's own axes
  };

  virtual ~TimelineAnimationTarget() = default;
  /// The timeline takes the pose over (the character's own state machine stands aside).
  virtual void BeginTimelineControl() = 0;
  /// Poses the character with `clip` at `clipTime` seconds, blended in at `weight` (0..1).
  virtual void SampleClip(const std::string& clip, float clipTime, float weight) = 0;
  /// The root's movement in `clip` from `fromTime` to `toTime` seconds.
  virtual Motion RootMotion(const std::string& clip, float fromTime, float toTime) const = 0;
  /// Length of `clip` in seconds, 0 when the character has no such clip.
  virtual float ClipLength(const std::string& clip) const = 0;
  /// The timeline lets go of the pose.
  virtual void EndTimelineControl() = 0;
};

} // namespace tq
