/*
 * Reads the driver's axes and handbrake button each fixed step and passes them to the
 * CarController that Awake() looked up; without one, FixedUpdate() does nothing.
 */
#include "engine/physics/CarUserControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/CarController.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

void CarUserControl::Awake() {
  m_car = Ref<CarController>(GetGameObject().GetComponent<CarController>());
  if (!m_car) Log::Error("CarUserControl on '{}' needs a CarController on the same object", GetGameObject().Name());
}

void CarUserControl::FixedUpdate() {
  CarController* car = m_car.Get();
  if (!car) return;
  if (!CanControl) {
    // Zeros are sent each step instead of skipping the call, because the wheels keep their last
    // inputs and a held throttle would stay on.
    car->Move(0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  const float h = Input::GetAxis("Horizontal");
  const float v = Input::GetAxis("Vertical");
  const float handbrake = !HandbrakeButton.empty() && Input::GetButton(HandbrakeButton) ? 1.0f : 0.0f;
  // A vertical axis of -0.6 gives no drive and 0.6 of foot brake.
  car->Move(h, v, v, handbrake);
}

void CarUserControl::Reflect(TypeRegistry& registry) {
  registry.Register<CarUserControl, Behaviour>("CarUserControl")
      .Field("HandbrakeButton", &CarUserControl::HandbrakeButton)
      .Field("CanControl", &CarUserControl::CanControl)
      .Op("SetCanControl", &CarUserControl::SetCanControl);
}

} // namespace tq
