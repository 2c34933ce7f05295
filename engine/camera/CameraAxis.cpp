#include "engine/camera/CameraAxis.h"

#include <algorithm>
#include <cmath>

namespace tq {

void CameraAxis::Update(float input, float deltaTime) {
  if (!std::isfinite(input)) input = 0.0f;
  if (InvertInput) input = -input;
  const float target = input * MaxSpeed;
  // Speeding up (or turning round) uses the acceleration time, slowing down the deceleration.
  const bool speedingUp = std::fabs(target) > std::fabs(m_speed) || target * m_speed < 0.0f;
  const float time = speedingUp ? AccelTime : DecelTime;
  if (time <= 0.0f) {
    m_speed = target;
  } else if (deltaTime > 0.0f) {
    const float step = std::max(std::fabs(MaxSpeed), 1e-6f) / time * deltaTime;
    m_speed += std::clamp(target - m_speed, -step, step);
  }
  Value += m_speed * deltaTime;
  Normalise();
}

void CameraAxis::Normalise() {
  if (!std::isfinite(Value)) Value = MinValue;
  const float range = MaxValue - MinValue;
  if (Wrap && range > 0.0f) {
    if (Value < MinValue || Value > MaxValue) {
      Value = MinValue + std::fmod(Value - MinValue, range);
      if (Value < MinValue) Value += range;
    }
  } else {
    const float clamped = std::clamp(Value, MinValue, std::max(MinValue, MaxValue));
    if (clamped != Value) m_speed = 0.0f; // pressing against the end does not build up speed
    Value = clamped;
  }
}

} // namespace tq
