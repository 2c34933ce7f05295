/*
 * Owns the camera rig's shared state and feeds the orbit camera. Awake signs Init up with
 * GameManager, Init caches the cameras and the player's input, and enabling adds the tick. Each
 * tick goes through CameraInputCheck, which settles on one x/y pair, and WriteInput, which puts it
 * on the orbit axes. Until Init has found a Controller, ticks write zero. Close-ups reach in
 * through AddCameraAnimator and BlendModeChange.
 */
#include "game/presentation/CameraManager.h"

#include "engine/animation/Animator.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/OrbitCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameManager.h"
#include "game/player/ControllerInputManager.h"

#include <algorithm>

CameraManager* CameraManager::Instance() { return FoundInstance(); }

void CameraManager::Awake() {
  ClaimSlot();
  GameManager::RegisterInit<&CameraManager::Init>(*this);
  if (tq::World* world = GetWorld())
    if (auto* input = world->TryGet<tq::InputSystem>()) {
      // Binding twice is harmless: an axis reads its strongest source.
      input->BindAxisGamepad(kStickX, tq::GamepadAxis::RightX);
      input->BindAxisGamepad(kStickY, tq::GamepadAxis::RightY);
    }
}

void CameraManager::OnEnable() { AddUpdate(); }

void CameraManager::OnDisable() { RemoveUpdate(); }

void CameraManager::Start() { StartUnlessInitByGameManager(InitFromGameManager); }

// Also an operation, as is RemoveUpdate, so the camera input can be started and stopped from
// outside while the component stays enabled.
void CameraManager::AddUpdate() { GameManager::AddTick<&CameraManager::TickUpdate>(*this); }

void CameraManager::RemoveUpdate() { GameManager::RemoveTick<&CameraManager::TickUpdate>(*this); }

void CameraManager::Init() {
  gameManager = GameManager::Instance();
  tq::OrbitCamera* orbit = MainCamera.Get();
  if (orbit)
    if (tq::Animator* a = orbit->GetGameObject().GetComponent<tq::Animator>()) CameraAnimators.emplace_back(a);
  tq::CameraBrain* brain = CameraBrain.Get();
  camera = brain ? brain->GetGameObject().GetComponent<tq::Camera>() : nullptr;
  // Clearing the names leaves the axes no input of their own to read, so the values from
  // WriteInput are what turns the camera.
  if (orbit) {
    orbit->XAxis.InputAxisName.clear();
    orbit->YAxis.InputAxisName.clear();
  } else {
    tq::Log::Error("CameraManager on '{}': MainCamera (the orbit camera) is not set", GetGameObject().Name());
  }
  GameManager* hub = gameManager.Get();
  tq::GameObject* player = hub ? hub->Player.Get() : nullptr;
  Controller = player ? player->GetComponent<ControllerInputManager>() : nullptr;
  if (tq::Camera* view = camera.Get()) {
    // Zero puts no special limit on a layer, so after the fill only layer 11 is cut short, at 35
    // metres.
    view->layerCullDistances.fill(0.0f);
    view->layerCullDistances[kFarCulledLayer] = kFarCulledDistance;
  } else {
    tq::Log::Error("CameraManager on '{}': CameraBrain has no Camera on its object", GetGameObject().Name());
  }
}

void CameraManager::TickUpdate() { CameraInputCheck(); }

// Replaces both axis values rather than adding to them, so a caller must pass the complete sum for
// the frame. Without an orbit camera the input is dropped.
void CameraManager::WriteInput(float x, float y) {
  tq::OrbitCamera* orbit = MainCamera.Get();
  if (!orbit) return;
  orbit->XAxis.InputAxisValue = x;
  orbit->YAxis.InputAxisValue = y;
}

void CameraManager::CameraInputCheck() {
  const ControllerInputManager* controller = Controller.Get();
  // Zeros are written rather than nothing, because the axes would otherwise keep the last input
  // and go on turning. Clearing m_touch stops an old swipe from resuming when control returns.
  if (!controller || !controller->CanControl) {
    m_touch = glm::vec2(0.0f);
    WriteInput(0.0f, 0.0f);
    return;
  }
  const glm::vec2 stick(tq::Input::GetAxis(kStickX), tq::Input::GetAxis(kStickY));
  const GameManager* hub = gameManager.Get();
  if (hub && hub->Mobile) {
    const int count = tq::Input::TouchCount();
    // A finger lifted over the UI is skipped by the loop below, so its turn is cleared here at the
    // latest, once no touch is left.
    if (count == 0) {
      m_touch = glm::vec2(0.0f);
      WriteInput(stick.x, stick.y);
      return;
    }
    // Fingers share one m_touch, so the last one in the list that moved or ended decides; a
    // resting finger changes nothing. On a screen 1920 pixels wide the edge is 1920 / 2.5 = 768: a
    // finger at x = 800 moving 12 pixels right gives 1.2, and a stick at 0.5 makes the written
    // value 1.7. The same move at x = 700 is ignored.
    for (int i = 0; i < count; ++i) {
      const tq::Touch touch = tq::Input::GetTouch(i);
      if (tq::EventSystem::IsPointerOverGameObject(touch.fingerId)) continue;
      if (touch.phase == tq::TouchPhase::Ended)
        m_touch = glm::vec2(0.0f);
      else if (touch.phase == tq::TouchPhase::Moved &&
               touch.position.x > static_cast<float>(tq::Screen::Width()) / kTouchLeftEdge)
        m_touch = touch.deltaPosition * kTouchScale;
    }
    WriteInput(m_touch.x + stick.x, m_touch.y + stick.y);
    return;
  }
  if (tq::Input::GetMouseButton(2))
    WriteInput(tq::Input::GetAxis("Mouse X") + stick.x, tq::Input::GetAxis("Mouse Y") + stick.y);
  else
    WriteInput(stick.x, stick.y);
}

// Animators that no longer exist are skipped, since a close-up camera may be destroyed while its
// entry stays in the list.
void CameraManager::Shake() {
  for (const auto& a : CameraAnimators)
    if (tq::Animator* animator = a.Get()) animator->Play(kShakeState);
}

// Entries are compared by the object they point to, so a close-up that runs many times plays the
// shake once, not once per run. Null is ignored.
void CameraManager::AddCameraAnimator(tq::Animator* a) {
  if (!a) return;
  const bool known = std::any_of(CameraAnimators.begin(), CameraAnimators.end(),
                                 [a](const tq::Ref<tq::Animator>& r) { return r.Get() == a; });
  if (!known) CameraAnimators.emplace_back(a);
}

// Writes the axis position itself, not its input, so the camera jumps instead of turning; the
// vertical axis is left alone.
void CameraManager::CameraRotateTo(float X) {
  if (tq::OrbitCamera* orbit = MainCamera.Get()) {
    orbit->XAxis.Value = X;
    orbit->XAxis.Normalise();
  }
}

void CameraManager::SetTarget(tq::Transform* t) { Target = t; }

// The blend stays in force for later camera changes until the next call, which is why CameraFocus
// sets one for the way in and another for the way out.
void CameraManager::BlendModeChange(const tq::CameraBlendDefinition& Blend) {
  if (tq::CameraBrain* brain = CameraBrain.Get()) brain->SetDefaultBlend(Blend);
}

void CameraManager::Reflect(tq::TypeRegistry& r) {
  r.Register<CameraManager, tq::Behaviour>("CameraManager")
      .Field("InitFromGameManager", &CameraManager::InitFromGameManager)
      .Field("Target", &CameraManager::Target)
      .Field("CameraBrain", &CameraManager::CameraBrain)
      .Field("MainCamera", &CameraManager::MainCamera)
      .Field("CameraAnimators", &CameraManager::CameraAnimators)
      .Op("Shake", &CameraManager::Shake)
      .Op("AddCameraAnimator", &CameraManager::AddCameraAnimator)
      .Op("CameraRotateTo", &CameraManager::CameraRotateTo)
      .Op("SetTarget", &CameraManager::SetTarget)
      .Op("AddUpdate", &CameraManager::AddUpdate)
      .Op("RemoveUpdate", &CameraManager::RemoveUpdate);
}
