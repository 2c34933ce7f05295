/*
 * Three steps share one path: Step plays a state, raises the step's flag and starts WaitRoutine,
 * which sleeps for the clip's length and then invokes the lists whose flags are up. The flags are
 * the only link between a step and its events, so waits that overlap see each other's steps.
 */
#include "game/tasks/ChangeOil.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/tasks/ClipLength.h"

const WorldSlot<ChangeOil> ChangeOil::instance;

void ChangeOil::Start() {
  // The slot is filled before OnStart fires, so a listener that goes through `instance` already
  // finds this job.
  if (tq::World* world = GetWorld()) WorldSlot<ChangeOil>::Set(*world, this);
  OnStart.Invoke();
}

void ChangeOil::RemoveCap(tq::Animator* Ani) { Step(CapAnimation.Get(), kRemoveCap, CapRemovedBool, Ani); }

void ChangeOil::GrabBottle(tq::Animator* Ani) { Step(BottleAnimation.Get(), kBottle, OildChangedBool, Ani); }

void ChangeOil::CapOn(tq::Animator* Ani) { Step(CapAnimation.Get(), kCapOn, CapBool, Ani); }

void ChangeOil::SetGuide() { tq::PlayerPrefs::SetInt(kGlowKey, 1); }

// `played` gets the animation while `Ani` only supplies the clip length. A missing `played` is
// logged, yet the flag and the wait go ahead, so the job's events still fire.
void ChangeOil::Step(tq::Animator* played, std::string_view name, bool& flag, tq::Animator* Ani) {
  if (played)
    played->Play(name);
  else
    tq::Log::Error("ChangeOil on '{}': no controller to play \"{}\" on", GetGameObject().Name(), name);
  flag = true;
  StartRoutine(WaitRoutine(ClipLength(Ani, name)));
}

tq::Routine ChangeOil::WaitRoutine(float seconds) {
  co_await tq::WaitForSeconds{seconds};
  // Flags are read after the wait, not when it began. If GrabBottle starts during the cap's wait,
  // the cap's routine already fires both CapRemoved and OilChanged, and the bottle's routine fires
  // both again.
  if (CapRemovedBool) CapRemoved.Invoke();
  if (OildChangedBool) OilChanged.Invoke();
  if (CapBool) CapOn_.Invoke();
}

void ChangeOil::Reflect(tq::TypeRegistry& r) {
  r.Register<ChangeOil, tq::Behaviour>("ChangeOil")
      .Field("OnStart", &ChangeOil::OnStart)
      .Field("CapRemoved", &ChangeOil::CapRemoved)
      .Field("OilChanged", &ChangeOil::OilChanged)
      .Field("CapOn_", &ChangeOil::CapOn_)
      .Field("CapAnimation", &ChangeOil::CapAnimation)
      .Field("BottleAnimation", &ChangeOil::BottleAnimation)
      .Field("CapRemovedBool", &ChangeOil::CapRemovedBool)
      .Field("OildChangedBool", &ChangeOil::OildChangedBool)
      .Field("CapBool", &ChangeOil::CapBool)
      .Op("RemoveCap", &ChangeOil::RemoveCap)
      .Op("GrabBottle", &ChangeOil::GrabBottle)
      .Op("CapOn", &ChangeOil::CapOn)
      .Op("SetGuide", &ChangeOil::SetGuide);
}
