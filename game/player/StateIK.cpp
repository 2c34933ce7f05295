/*
 * Switches hand IK in one pass through SetIk: find the current player's solver, write its hand
 * effectors, switch the finger posers, then fire IKOn or IKOff. OnEnable and OnDisable drive it
 * only when HandleFromActionTrigger is false; otherwise the component's own state changes nothing
 * and SetIk has to be called from outside.
 */
#include "game/player/StateIK.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/ik/HandPoser.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"

namespace {

tq::FullBodyBipedIK* PlayerSolver() {
  GameManager* hub = GameManager::Instance();
  tq::GameObject* player = hub ? hub->Player.Get() : nullptr;
  return player ? player->GetComponentInChildren<tq::FullBodyBipedIK>(true) : nullptr;
}

// The target is written even when switching off, while a weight whose flag is false keeps its old
// value: with EffectRotation false, SetIk(true) sets position to 1 and leaves rotation as it was.
void Effect(tq::IKEffector& effector, tq::Transform* target, bool position, bool rotation, float w) {
  effector.target = target;
  if (position) effector.positionWeight = w;
  if (rotation) effector.rotationWeight = w;
}

void Pose(tq::HandPoser* poser, tq::Transform* root, bool status) {
  if (!poser) return;
  poser->poseRoot = status ? root : nullptr;
  poser->SetEnabled(status);
}

} // namespace

void StateIK::SetIk(bool status) {
  const float w = status ? 1.0f : 0.0f;
  Body = PlayerSolver();
  tq::FullBodyBipedIK* body = Body.Get();
  // A missing solver is an error only if a hand target is set; a StateIK that has just finger
  // posers works without one.
  if (!body && (LeftHand || RightHand))
    tq::Log::Error("StateIK on '{}': the player has no FullBodyBipedIK among its children", GetGameObject().Name());
  if (body && LeftHand) Effect(body->leftHandEffector, LeftHand.Get(), EffectPostion, EffectRotation, w);
  if (body && RightHand) Effect(body->rightHandEffector, RightHand.Get(), EffectPostion, EffectRotation, w);
  Pose(RightHandPoser.Get(), RightHandPoseTransfrom.Get(), status);
  Pose(LeftHandPoser.Get(), LeftHandPoseTransForm.Get(), status);
  // The events come last, so listeners find effectors and posers already switched. They fire even
  // when no solver was found.
  if (status)
    IKOn.Invoke();
  else
    IKOff.Invoke();
}

void StateIK::OnEnable() {
  if (!HandleFromActionTrigger) SetIk(true);
}

void StateIK::OnDisable() {
  if (!HandleFromActionTrigger) SetIk(false);
}

void StateIK::Reflect(tq::TypeRegistry& r) {
  r.Register<StateIK, tq::Behaviour>("StateIK")
      .Field("HandleFromActionTrigger", &StateIK::HandleFromActionTrigger)
      .Field("Body", &StateIK::Body)
      .Field("EffectPostion", &StateIK::EffectPostion)
      .Field("EffectRotation", &StateIK::EffectRotation)
      .Field("RightHand", &StateIK::RightHand)
      .Field("LeftHand", &StateIK::LeftHand)
      .Field("RightHandPoser", &StateIK::RightHandPoser)
      .Field("LeftHandPoser", &StateIK::LeftHandPoser)
      .Field("RightHandPoseTransfrom", &StateIK::RightHandPoseTransfrom)
      .Field("LeftHandPoseTransForm", &StateIK::LeftHandPoseTransForm)
      .Field("IKOn", &StateIK::IKOn)
      .Field("IKOff", &StateIK::IKOff)
      .Op("SetIk", &StateIK::SetIk);
}
