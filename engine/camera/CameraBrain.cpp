#include "engine/camera/CameraBrain.h"

#include "engine/camera/CameraSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace tq {

void CameraBrain::OnEnable() {
  if (CameraSystem* system = CameraSystem::Of(*this)) system->Register(*this);
}

void CameraBrain::OnDisable() {
  if (CameraSystem* system = CameraSystem::Of(*this)) system->Unregister(*this);
}

VirtualCamera* CameraBrain::PickLive(const std::vector<Ref<VirtualCamera>>& cameras) const {
  VirtualCamera* best = nullptr;
  for (const auto& ref : cameras) {
    VirtualCamera* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    if (!best || c->Priority > best->Priority ||
        (c->Priority == best->Priority && c->ActivationStamp() > best->ActivationStamp()))
      best = c;
  }
  return best;
}

void CameraBrain::BeginChange(VirtualCamera& next) {
  VirtualCamera* previous = m_live.Get();
  m_live = Ref<VirtualCamera>(&next);
  if (!m_hasState || !previous || DefaultBlend.IsCut()) {
    m_blending = false;
    m_from = {};
    return;
  }
  // Interrupting a blend starts from the view as it is, frozen; otherwise the old camera keeps
  // moving while it fades out.
  m_fromState = m_blending ? m_state : previous->State();
  m_from = m_blending ? Ref<VirtualCamera>() : Ref<VirtualCamera>(previous);
  m_blend = DefaultBlend;
  m_elapsed = 0.0f;
  m_blending = true;
}

void CameraBrain::UpdateBrain(float deltaTime, const std::vector<Ref<VirtualCamera>>& cameras) {
  VirtualCamera* best = PickLive(cameras);
  if (best && best != m_live.Get()) {
    BeginChange(*best);
    OnCameraActivated.Invoke(Arg(Ref<Object>(best)));
  } else if (m_blending) {
    m_elapsed += deltaTime;
  }
  VirtualCamera* live = m_live.Get();
  if (!live || !live->IsActiveAndEnabled()) {
    if (!best) return; // nothing to show: the view stays where it is
    live = best;
  }

  if (m_blending) {
    if (const VirtualCamera* from = m_from.Get(); from && from->IsActiveAndEnabled()) m_fromState = from->State();
    // Frame times summed in floats fall a hair short of the duration; that hair is the end.
    if (m_elapsed >= m_blend.time - 1e-4f) m_blending = false;
  }
  m_state = m_blending ? CameraState::Lerp(m_fromState, live->State(), m_blend.Weight(m_elapsed)) : live->State();
  m_hasState = true;
  Apply();
}

void CameraBrain::Apply() {
  GetTransform().SetPositionAndRotation(m_state.position, m_state.rotation);
  if (Camera* camera = GetGameObject().GetComponent<Camera>()) {
    camera->fieldOfView = m_state.fieldOfView;
    camera->nearClipPlane = m_state.nearClipPlane;
    camera->farClipPlane = m_state.farClipPlane;
  }
}

} // namespace tq
