/*
 * Gathers touch, mouse and stick movement into one heading and height input and writes it into an
 * orbit camera's axes each update. Fingers take precedence over the mouse, and the stick is added
 * to either.
 */
#include "engine/camera/OrbitCameraInput.h"

#include "engine/camera/OrbitCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"

namespace tq {

OrbitCamera* OrbitCameraInput::Target() {
  if (OrbitCamera* orbit = Orbit.Get()) return orbit;
  return GetGameObject().GetComponent<OrbitCamera>();
}

void OrbitCameraInput::Awake() {
  if (World* world = GetWorld())
    if (InputSystem* input = world->TryGet<InputSystem>()) {
      // Binding twice is harmless: an axis reads its strongest source.
      if (!StickAxisX.empty()) input->BindAxisGamepad(StickAxisX, GamepadAxis::RightX);
      if (!StickAxisY.empty()) input->BindAxisGamepad(StickAxisY, GamepadAxis::RightY);
    }
}

void OrbitCameraInput::Update() {
  OrbitCamera* orbit = Target();
  if (!orbit) return;
  glm::vec2 input(0.0f);
  if (Input::TouchCount() > 0) {
    // Fingers share m_touch, so the last one in the list that moved or ended decides it. With an
    // edge of 0.4 on a 1000 pixel wide screen, a finger must be beyond x = 400 to turn the camera.
    for (int i = 0; i < Input::TouchCount(); ++i) {
      const Touch touch = Input::GetTouch(i);
      if (EventSystem::IsPointerOverGameObject(touch.fingerId)) continue;
      if (touch.phase == TouchPhase::Ended)
        m_touch = glm::vec2(0.0f);
      else if (touch.phase == TouchPhase::Moved && touch.position.x > Screen::Width() * TouchLeftEdge)
        m_touch = touch.deltaPosition * TouchScale;
    }
    input = m_touch;
  } else {
    // Without fingers the remembered movement is dropped, so the next touch does not resume an old
    // turn.
    m_touch = glm::vec2(0.0f);
    if (Input::GetMouseButton(2)) input = glm::vec2(Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y")) * MouseScale;
  }
  if (!StickAxisX.empty()) input.x += Input::GetAxis(StickAxisX) * StickScale;
  if (!StickAxisY.empty()) input.y += Input::GetAxis(StickAxisY) * StickScale;
  m_input = input;
  // The orbit camera reads InputAxisValue only while the axis name is empty.
  orbit->XAxis.InputAxisName.clear();
  orbit->YAxis.InputAxisName.clear();
  orbit->XAxis.InputAxisValue = input.x;
  orbit->YAxis.InputAxisValue = input.y;
}

} // namespace tq
