#pragma once
// Feeds a CarController on the same object from the named axes each fixed step: "Horizontal"
// steers, "Vertical" is both the accelerator (its positive part) and the foot brake (its negative
// part); no handbrake unless `HandbrakeButton` names a held button. The axes take the keyboard
// (WASD, arrows), a gamepad's left stick and the on-screen joystick alike.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace tq {

class CarController;

class TypeRegistry;

class CarUserControl final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// A named button held for the handbrake ("" = none).
  std::string HandbrakeButton = "Jump";
  /// When false the car gets no input (it rolls to a stop under its brakes).
  bool CanControl = true;

  /// Gives the car to the driver (true) or takes it away. Event lists (a mission's drive step).
  void SetCanControl(bool value) { CanControl = value; }

  void Awake() override;
  void FixedUpdate() override;

private:
  Ref<CarController> m_car;
};

} // namespace tq
