/*
 * Turns linear progress into eased progress from one set of in-curves, which Evaluate mirrors for
 * the out and in-out forms. It finds the curve by arithmetic on the enum, so Ease must keep Linear
 * first, followed by groups of three in the order In, Out, InOut.
 */
#include "engine/tween/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tq {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f; // the classic 10 % overshoot

// Four parabolas that meet at 1, with low points at 0, 0.75, 0.9375 and 0.984375.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// An in-curve's out and in-out forms are built from it, so each family is written once.
float In(Ease family, float t) {
  switch (family) {
  case Ease::InSine:
    return 1.0f - std::cos(t * kPi * 0.5f);
  case Ease::InQuad:
    return t * t;
  case Ease::InCubic:
    return t * t * t;
  case Ease::InQuart:
    return t * t * t * t;
  case Ease::InExpo:
    // The power alone would give 2^-10 at 0, so the start is pinned.
    return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
  case Ease::InBack:
    return t * t * ((kBack + 1.0f) * t - kBack);
  case Ease::InElastic:
    if (t <= 0.0f || t >= 1.0f) return t;
    return -std::pow(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.075f) * (2.0f * kPi) / 0.3f);
  case Ease::InBounce:
    return 1.0f - OutBounce(1.0f - t);
  default:
    return t;
  }
}

} // namespace

float Easing::Evaluate(Ease ease, float t) {
  t = std::clamp(std::isfinite(t) ? t : 0.0f, 0.0f, 1.0f);
  if (ease == Ease::Linear) return t;
  const int index = static_cast<int>(ease) - 1;
  // InOutCubic is 9: index 8, family 1 + 6 = 7 (InCubic), remainder 2.
  const auto family = static_cast<Ease>(1 + index / 3 * 3); // the In member of the family
  switch (index % 3) {
  case 0:
    return In(family, t);
  case 1:
    return 1.0f - In(family, 1.0f - t);
  default:
    return t < 0.5f ? In(family, 2.0f * t) * 0.5f : 1.0f - In(family, 2.0f - 2.0f * t) * 0.5f;
  }
}

} // namespace tq
