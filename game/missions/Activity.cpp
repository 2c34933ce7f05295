/*
 * Takes one mission from set-up to its result. Enabling it shows the brief, places the player and
 * starts a routine that fires OnInit; completion and failure come back later through the public
 * operations. A missing HUD or GameManager costs only the step that needs it, and the event lists
 * still fire.
 */
#include "game/missions/Activity.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddsCalling.h"
#include "game/core/GameManager.h"
#include "game/core/UIManager.h"

namespace {
void Report(const std::string& screen) {
  if (GameManager* hub = GameManager::Instance())
    hub->GoogleAnalytic(screen);
  else
    tq::Log::Error("Activity: no GameManager to report '{}' to", screen);
}
} // namespace

// Returns the cached HUD, asking for the instance again while the reference is empty. The result
// can still be null after the error is logged, so callers test it.
UIManager* Activity::Hud() {
  if (!UI) UI = UIManager::Instance();
  if (!UI) tq::Log::Error("Activity '{}': the scene has no UIManager", GetGameObject().Name());
  return UI.Get();
}

void Activity::OnEnable() {
  UI = UIManager::Instance();
  if (UIManager* ui = Hud()) ui->MissionBrief(LevelDiscription);
  if (PlayerInitPosition) {
    if (GameManager* hub = GameManager::Instance()) hub->SetPlayerPosition(PlayerInitPosition.Get());
  }
  Report(GetGameObject().Name() + " Activity Start");
  StartRoutine(StartDelay());
}

// A call made while a delay is still running starts a second one, and OnInit then fires once for
// each.
void Activity::OnActivityInit() { StartRoutine(StartDelay()); }

tq::Routine Activity::StartDelay() {
  co_await tq::WaitForSeconds{OnInitDelayTimer};
  OnInit.Invoke();
}

void Activity::ActivityComplete(float delay) { StartRoutine(CompleteAfter(delay)); }

tq::Routine Activity::CompleteAfter(float delay) {
  co_await tq::WaitForSeconds{delay};
  ActivityComplete();
}

void Activity::ActivityComplete() {
  AddsCalling::Show_Ads();
  if (UIManager* ui = Hud()) ui->MissionComplete(Cash);
  Report(GetGameObject().Name() + " Activity Completed");
  OnComplete.Invoke();
}

void Activity::ActivityFailed() {
  if (UIManager* ui = Hud()) ui->MissionFailed();
  OnFailed.Invoke();
}

void Activity::Reflect(tq::TypeRegistry& r) {
  // Both ActivityComplete overloads share one registered name, so each Op spells out its
  // signature; the bare member pointer would be ambiguous.
  r.Register<Activity, tq::Behaviour>("Activity")
      .Field("LevelDiscription", &Activity::LevelDiscription)
      .Field("PlayerInitPosition", &Activity::PlayerInitPosition)
      .Field("Cash", &Activity::Cash)
      .Field("OnInitDelayTimer", &Activity::OnInitDelayTimer)
      .Field("OnInit", &Activity::OnInit)
      .Field("OnComplete", &Activity::OnComplete)
      .Field("OnFailed", &Activity::OnFailed)
      .Op("OnActivityInit", &Activity::OnActivityInit)
      .Op<void()>("ActivityComplete", &Activity::ActivityComplete)
      .Op<void(float)>("ActivityComplete", &Activity::ActivityComplete)
      .Op("ActivityFailed", &Activity::ActivityFailed);
}
