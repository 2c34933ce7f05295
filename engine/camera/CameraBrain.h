#pragma once
// Sits on the rendering camera and shows the live virtual camera: the active, enabled one of
// highest priority, the most recently activated among equals. When the live camera changes it
// blends over `DefaultBlend`, which anyone may change at any time (it applies to the next
// change). A change during a blend starts the new blend from where the view is at that moment.
// The first live camera is cut to. `OnCameraActivated` fires with the new live camera.
//
// Runs in the late step through the CameraSystem; writes its object's transform and the lens of
// the Camera on the same object.

#include "engine/camera/CameraBlendDefinition.h"
#include "engine/camera/CameraState.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

#include <vector>

namespace tq {

class VirtualCamera;

class CameraBrain final : public Behaviour {
public:
  CameraBlendDefinition DefaultBlend; ///< ease in and out over 2 s unless set
  EventList OnCameraActivated;        ///< fired with the camera that became live

  /// The live virtual camera, or nullptr when none takes part.
  VirtualCamera* ActiveVirtualCamera() const { return m_live.Get(); }
  /// True while a blend towards the live camera runs.
  bool IsBlending() const { return m_blending; }
  /// Weight of the live camera in the running blend (1 when not blending).
  float BlendWeight() const { return m_blending ? m_blend.Weight(m_elapsed) : 1.0f; }
  /// The blend in progress (meaningful while IsBlending()).
  const CameraBlendDefinition& ActiveBlend() const { return m_blend; }
  /// Replaces the blend used for the next change of live camera.
  void SetDefaultBlend(const CameraBlendDefinition& blend) { DefaultBlend = blend; }
  /// The view this frame.
  const CameraState& CurrentState() const { return m_state; }

  /// Picks, blends and places the view for this frame. The camera system calls it.
  void UpdateBrain(float deltaTime, const std::vector<Ref<VirtualCamera>>& cameras);

  void OnEnable() override;
  void OnDisable() override;

private:
  VirtualCamera* PickLive(const std::vector<Ref<VirtualCamera>>& cameras) const;
  void BeginChange(VirtualCamera& next);
  void Apply();

  Ref<VirtualCamera> m_live;
  Ref<VirtualCamera> m_from; // the camera blended from, while it still exists
  CameraState m_fromState;   // its last state, or the frozen view of an interrupted blend
  CameraBlendDefinition m_blend;
  float m_elapsed = 0.0f;
  bool m_blending = false;
  CameraState m_state;
  bool m_hasState = false;
};

} // namespace tq
