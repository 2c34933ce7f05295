#pragma once
// How the camera brain moves from one live virtual camera to the next: a style and a duration.
//
// Each style maps the blend's progress (0..1 of `time`) to the weight of the incoming camera:
//   Cut        jumps at once                    Linear    constant speed
//   EaseInOut  slow out of the old, slow into the new
//   EaseIn     linear out of the old, slow into the new
//   EaseOut    slow out of the old, linear into the new
//   HardIn     slow out of the old, fast into the new
//   HardOut    fast out of the old, slow into the new
//   Custom     `customCurve`: (progress, weight) keys joined by straight lines, clamped to 0..1

#include <glm/vec2.hpp>
#include <vector>

namespace tq {

enum class CameraBlendStyle { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear, Custom };

struct CameraBlendDefinition {
  using IsFieldRecord = void;
  CameraBlendStyle style = CameraBlendStyle::EaseInOut;
  float time = 2.0f;                  ///< seconds; 0 or less is a cut
  std::vector<glm::vec2> customCurve; ///< (progress 0..1, weight 0..1) keys, in progress order

  /// Weight of the incoming camera after `elapsed` seconds of this blend, 0..1.
  float Weight(float elapsed) const;
  /// True when the blend takes no time at all.
  bool IsCut() const { return style == CameraBlendStyle::Cut || !(time > 0.0f); }
  /// The style's weight at progress `t` (0..1).
  float Evaluate(float t) const;
};

} // namespace tq
