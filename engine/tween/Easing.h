#pragma once
// The easing curves tweens use: progress 0..1 in, eased progress out (0 at 0, 1 at 1; Back and
// Elastic overshoot in between).

namespace tq {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

class Easing {
public:
  /// Eased progress for `t` (clamped to 0..1).
  static float Evaluate(Ease ease, float t);
};

} // namespace tq
