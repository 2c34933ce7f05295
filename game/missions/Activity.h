#pragma once
// One mission of the level: a child of ActivityManager's `Activities` parent, enabled when it is
// the mission to play.
//
// Each enabling sets it up: the HUD brief opens with the translation of LevelDiscription, the
// player is placed at PlayerInitPosition (when set), analytics gets "<object name> Activity
// Start", and OnInit fires after OnInitDelayTimer seconds of game time (a delay of 0 still waits
// for the next frame). OnInit starts the scene-built step chain, whose last step calls
// ActivityComplete and whose failing steps call ActivityFailed. The component keeps no state of
// its own: completing twice pays twice.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/EventList.h"

#include <string>

namespace tq {
class Transform;
}

class UIManager;

namespace tq {
class TypeRegistry;
} // namespace tq

class Activity final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::string LevelDiscription;              ///< localisation term of the brief
  tq::Ref<tq::Transform> PlayerInitPosition; ///< where the player starts (optional)
  int Cash = 100;                            ///< coin reward
  float OnInitDelayTimer = 0.0f;             ///< seconds between set-up and OnInit
  tq::EventList OnInit;                      ///< starts the step chain
  tq::EventList OnComplete;                  ///< after the reward and analytics
  tq::EventList OnFailed;                    ///< after the failed panel

  /// Starts the start delay again (then OnInit); no brief, teleport or report. Event lists.
  void OnActivityInit();
  /// Completes the mission after `delay` seconds of game time. Event lists.
  void ActivityComplete(float delay);
  /// Interstitial request, complete panel with the reward, "<name> Activity Completed", then
  /// OnComplete. Event lists, the skip button.
  void ActivityComplete();
  /// Failed panel, then OnFailed. Event lists.
  void ActivityFailed();

  void OnEnable() override;

private:
  UIManager* Hud();
  tq::Routine StartDelay();
  tq::Routine CompleteAfter(float delay);

  tq::Ref<UIManager> UI;
};
