/*
 * Runs a close-up as a coroutine: Focus starts FocusRoutine, which raises the virtual camera,
 * shifts control and waits through the configured delays. It then ends the shot itself or, with
 * EndManually, leaves that to FocusEnd and EndRoutine; both endings meet in GiveControlBack. The
 * camera rig, UI and game hub are looked up at each use and skipped when absent.
 */
#include "game/presentation/CameraFocus.h"

#include "engine/animation/Animator.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/UIManager.h"
#include "game/presentation/CameraManager.h"

namespace {

void SetBrainBlend(const tq::CameraBlendDefinition& blend) {
  if (CameraManager* rig = CameraManager::Instance()) rig->BlendModeChange(blend);
}

void SetFocusAndControl(bool focus, bool control) {
  if (UIManager* ui = UIManager::Instance()) ui->Focus(focus);
  if (GameManager* hub = GameManager::Instance()) hub->SetControlls(control);
}

} // namespace

// An assigned camera wins; otherwise the first one found is cached. Returns null after logging, so
// callers must check.
tq::VirtualCamera* CameraFocus::FocusCamera() {
  if (!VirtualCameraFocus) VirtualCameraFocus = GetGameObject().GetComponentInChildren<tq::VirtualCamera>(true);
  if (!VirtualCameraFocus)
    tq::Log::Error("CameraFocus on '{}' has no virtual camera on its object or below it", GetGameObject().Name());
  return VirtualCameraFocus.Get();
}

void CameraFocus::Start() {
  if (tq::VirtualCamera* close = FocusCamera()) close->GetGameObject().SetActive(false);
}

void CameraFocus::Focus() { StartRoutine(FocusRoutine()); }

void CameraFocus::FocusEnd() { StartRoutine(EndRoutine()); }

// The end event fires before control changes hands. OnControls true gives UI focus off and
// controls on; false gives focus on and controls off, so the player stays locked after the shot.
void CameraFocus::GiveControlBack() {
  On_VirtualCameraFocus_End.Invoke();
  SetFocusAndControl(!OnControls, OnControls);
}

tq::Routine CameraFocus::FocusRoutine() {
  tq::VirtualCamera* close = FocusCamera();
  if (!close) co_return;
  // Joining the rig's list lets a Shake during the close-up reach this camera too; the rig ignores
  // repeats, so running Focus again adds nothing.
  if (tq::Animator* a = close->GetGameObject().GetComponent<tq::Animator>())
    if (CameraManager* rig = CameraManager::Instance()) rig->AddCameraAnimator(a);
  co_await tq::WaitForSeconds{StartDelay};

  // The camera may be gone after the wait, so the reference is read again instead of trusting the
  // old raw pointer.
  close = VirtualCameraFocus.Get();
  if (!close) co_return; // destroyed meanwhile
  // The blend goes in before the camera is switched on, since that switch is what uses it.
  SetBrainBlend(BlendModeStart);
  close->GetGameObject().SetActive(true);
  close->Priority = Priority;
  // The player is fetched after StartDelay, so a character change during the wait is respected.
  // Without a player, Follow and LookAt keep their present values.
  GameManager* hub = GameManager::Instance();
  tq::GameObject* player = hub ? hub->Player.Get() : nullptr;
  if (FollowPlayer && player) close->Follow = &player->GetTransform();
  if (LookAtPlayer && player) close->LookAt = &player->GetTransform();
  SetFocusAndControl(OffControls, !OffControls);

  co_await tq::WaitForSeconds{StartEventDelay};
  On_VirtualCameraFocus_Start.Invoke();
  co_await tq::WaitForSeconds{FocusTimer};
  // Set for EndManually as well, because EndRoutine sets no blend of its own. With the default
  // times the camera goes off about 0 + 0 + 5 + 0.1 = 5.1 seconds after Focus.
  SetBrainBlend(BlendModeEnd);
  co_await tq::WaitForSeconds{0.1f};
  if (EndManually) co_return;

  if ((close = VirtualCameraFocus.Get())) {
    close->GetGameObject().SetActive(false);
    close->Priority = 0;
  }
  co_await tq::WaitForSeconds{EndEventDelay};
  GiveControlBack();
}

tq::Routine CameraFocus::EndRoutine() {
  if (tq::VirtualCamera* close = FocusCamera()) {
    close->GetGameObject().SetActive(false);
    close->Priority = 0;
  }
  co_await tq::WaitForSeconds{EndEventDelay};
  GiveControlBack();
  // Deactivation is the last step, after the end event and the return of control have run.
  GetGameObject().SetActive(!DisableAtEnd);
}

void CameraFocus::Reflect(tq::TypeRegistry& r) {
  r.Register<CameraFocus, tq::Behaviour>("CameraFocus")
      .Field("FocusTimer", &CameraFocus::FocusTimer)
      .Field("Priority", &CameraFocus::Priority)
      .Field("BlendModeStart", &CameraFocus::BlendModeStart)
      .Field("BlendModeEnd", &CameraFocus::BlendModeEnd)
      .Field("OffControls", &CameraFocus::OffControls)
      .Field("OnControls", &CameraFocus::OnControls)
      .Field("StartDelay", &CameraFocus::StartDelay)
      .Field("StartEventDelay", &CameraFocus::StartEventDelay)
      .Field("EndEventDelay", &CameraFocus::EndEventDelay)
      .Field("EndManually", &CameraFocus::EndManually)
      .Field("VirtualCameraFocus", &CameraFocus::VirtualCameraFocus)
      .Field("FollowPlayer", &CameraFocus::FollowPlayer)
      .Field("LookAtPlayer", &CameraFocus::LookAtPlayer)
      .Field("DisableAtEnd", &CameraFocus::DisableAtEnd)
      .Field("On_VirtualCameraFocus_Start", &CameraFocus::On_VirtualCameraFocus_Start)
      .Field("On_VirtualCameraFocus_End", &CameraFocus::On_VirtualCameraFocus_End)
      .Op("Focus", &CameraFocus::Focus)
      .Op("FocusEnd", &CameraFocus::FocusEnd);
}
