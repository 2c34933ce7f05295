#pragma once
// The rolling road's spinning roller: spins up by `speed` degrees per second per second while
// SpeedIncrement is set, down while SpeedDecrement is set, and stops at a rate of 0.

#include "engine/core/Behaviour.h"
#include "game/core/WorldSlot.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class WheelAccelration final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  /// The scene's roller, set at start.
  static const WorldSlot<WheelAccelration> instance;

  float speed = 90.0f;           ///< angular acceleration, degrees per second per second (scene)
  float incrementedspeed = 0.0f; ///< current spin rate, degrees per second
  bool SpeedIncrement = false;   ///< spinning up
  bool SpeedDecrement = false;   ///< spinning down

  /// Spins up for this frame (`b` becomes SpeedIncrement). Each frame while spinning up.
  void SpeedIncreament(bool b);
  /// Spins down for this frame (`v` becomes SpeedDecrement); at rate 0 both flags clear.
  void SpeedDecreament(bool v);

  void Start() override;
  void Update() override;

private:
  void Turn();
};
