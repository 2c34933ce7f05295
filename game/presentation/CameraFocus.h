#pragma once
// One scripted close-up: a timed routine raises its virtual camera above the orbit camera,
// optionally takes control away from the player, fires its start events, holds FocusTimer
// seconds and blends back (or, with EndManually, stays live until FocusEnd). Calling Focus while
// a routine runs starts a second, independent one.
//
// The close-up camera is the first virtual camera on this object or below it; it is switched off
// at start, so every close-up starts idle.

#include "engine/camera/CameraBlendDefinition.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/EventList.h"

namespace tq {
class TypeRegistry;
class VirtualCamera;
} // namespace tq

class CameraFocus final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  float FocusTimer = 5.0f;                  ///< seconds the close-up holds after its start events
  int Priority = 11;                        ///< the close-up camera's priority while live
  tq::CameraBlendDefinition BlendModeStart; ///< blend into the close-up (ease in and out, 2 s)
  tq::CameraBlendDefinition BlendModeEnd;   ///< blend back to the orbit camera (ease in and out, 2 s)
  bool OffControls = true;                  ///< take control away while the close-up runs
  bool OnControls = true;                   ///< give control back at the end
  float StartDelay = 0.0f;
  float StartEventDelay = 0.0f;
  float EndEventDelay = 0.0f;
  bool EndManually = false; ///< stay live until FocusEnd
  tq::Ref<tq::VirtualCamera> VirtualCameraFocus;
  bool FollowPlayer = false;
  bool LookAtPlayer = false;
  bool DisableAtEnd = true; ///< FocusEnd deactivates this object
  tq::EventList On_VirtualCameraFocus_Start;
  tq::EventList On_VirtualCameraFocus_End;

  /// Starts the close-up routine. Scene event lists, workshop jobs.
  void Focus();
  /// Ends a close-up begun with EndManually. Scene event lists, workshop jobs.
  void FocusEnd();

  void Start() override;

private:
  tq::VirtualCamera* FocusCamera();
  tq::Routine FocusRoutine();
  tq::Routine EndRoutine();
  void GiveControlBack();
};
