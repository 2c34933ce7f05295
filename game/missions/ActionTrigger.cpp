/*
 * Starts and ends a character's action, switching its IK and raising the matching event on the
 * way. When a teleport spot is set, SetAction also registers TickUpdate with GameManager, which
 * holds the character on the spot for a while and then unregisters itself. PositionSet and timer
 * carry the state of that hold.
 */
#include "game/missions/ActionTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/player/HumanoidBehavior.h"
#include "game/player/StateIK.h"

void ActionTrigger::SetAction() {
  // Reset before the tick is added, since TickUpdate does nothing while PositionSet is still true
  // from an earlier action.
  PositionSet = false;
  timer = 0.0f;
  if (HumanoidBehavior* behavior = Behavior.Get())
    behavior->SetAction(ActionToPerform, this);
  else
    tq::Log::Error("ActionTrigger on '{}' has no Behavior to perform '{}'", GetGameObject().Name(), ActionToPerform);
  if (StateIK* ik = Ik.Get()) ik->SetIk(true);
  if (TeleportPosition) AddUpdate();
  OnActionStart.Invoke();
}

void ActionTrigger::StopAction(bool OnlyEvents) {
  // With OnlyEvents the character is not told to stop, but IK still goes off and the end event
  // still fires.
  if (!OnlyEvents)
    if (HumanoidBehavior* behavior = Behavior.Get()) behavior->StopAction();
  if (StateIK* ik = Ik.Get()) ik->SetIk(false);
  OnActionEnd.Invoke();
}

void ActionTrigger::AddUpdate() { GameManager::AddTick<&ActionTrigger::TickUpdate>(*this); }

void ActionTrigger::RemoveUpdate() { GameManager::RemoveTick<&ActionTrigger::TickUpdate>(*this); }

void ActionTrigger::TickUpdate() {
  if (PositionSet) return;
  HumanoidBehavior* behavior = Behavior.Get();
  const tq::Transform* spot = TeleportPosition.Get();
  // The spot is applied before the time is counted, so the character is placed at least once even
  // if the hold time is 0.
  if (behavior && spot) behavior->GetTransform().SetPositionAndRotation(spot->Position(), spot->Rotation());
  timer += tq::Time::DeltaTime();
  if (timer >= positionSetTimer) {
    PositionSet = true;
    RemoveUpdate();
  }
}

void ActionTrigger::Reflect(tq::TypeRegistry& r) {
  r.Register<ActionTrigger, tq::Behaviour>("ActionTrigger")
      .Field("ActionToPerform", &ActionTrigger::ActionToPerform)
      .Field("Behavior", &ActionTrigger::Behavior)
      .Field("TeleportPosition", &ActionTrigger::TeleportPosition)
      .Field("PositionSet", &ActionTrigger::PositionSet)
      .Field("Ik", &ActionTrigger::Ik)
      .Field("OnActionStart", &ActionTrigger::OnActionStart)
      .Field("OnActionEnd", &ActionTrigger::OnActionEnd)
      .Op("SetAction", &ActionTrigger::SetAction)
      .Op("StopAction", &ActionTrigger::StopAction)
      .Op("AddUpdate", &ActionTrigger::AddUpdate)
      .Op("RemoveUpdate", &ActionTrigger::RemoveUpdate)
      .Op("TickUpdate", &ActionTrigger::TickUpdate);
}
