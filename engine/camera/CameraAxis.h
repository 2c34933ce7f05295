#pragma once
// One input-driven axis of an orbit camera: a value that input moves at up to `MaxSpeed`,
// reaching that speed over `AccelTime` and stopping over `DecelTime`, wrapping around its range
// (angles) or clamped to it.
//
// Input: the engine axis `InputAxisName` when it is set, otherwise `InputAxisValue`, which a
// game component writes every frame (-1..1 is the usual range; larger values go faster).

#include <string>

namespace tq {

struct CameraAxis {
  using IsFieldRecord = void;
  float Value = 0.0f; ///< current value (degrees for an orbit heading, 0..1 for height)
  float MinValue = -180.0f;
  float MaxValue = 180.0f;
  bool Wrap = true;            ///< past one end comes back at the other; otherwise clamped
  float MaxSpeed = 300.0f;     ///< value units per second at full input
  float AccelTime = 0.1f;      ///< seconds from rest to full speed; 0 = at once
  float DecelTime = 0.1f;      ///< seconds from full speed to rest; 0 = at once
  std::string InputAxisName;   ///< engine input axis read each frame; "" = use InputAxisValue
  float InputAxisValue = 0.0f; ///< input used when InputAxisName is empty
  bool InvertInput = false;

  /// Moves the value for `input` over `deltaTime` seconds (the caller reads the named axis).
  void Update(float input, float deltaTime);
  /// Puts the value into range (wrapped or clamped) without moving it otherwise.
  void Normalise();
  /// Current speed, value units per second.
  float Speed() const { return m_speed; }

private:
  float m_speed = 0.0f;
};

} // namespace tq
