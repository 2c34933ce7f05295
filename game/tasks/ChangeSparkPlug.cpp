/*
 * Plug steps and the new set go through one Step, which plays a state, raises a flag and starts a
 * timed WaitRoutine. The routine reports whatever flags and count it finds on waking and then
 * resets them, so an event is delivered by the first routine to wake, not necessarily the one its
 * own step started.
 */
#include "game/tasks/ChangeSparkPlug.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/tasks/ClipLength.h"

const WorldSlot<ChangeSparkPlug> ChangeSparkPlug::instance;

void ChangeSparkPlug::Start() {
  if (tq::World* world = GetWorld()) WorldSlot<ChangeSparkPlug>::Set(*world, this);
  OnStart.Invoke();
}

void ChangeSparkPlug::RemoveSparkOne(tq::Animator* Ani) { Step(SparksOne.Get(), kSparkOne, SparkFirst, Ani, true); }

void ChangeSparkPlug::RemoveSparkTwo(tq::Animator* Ani) { Step(SparkTwo.Get(), kSparkTwo, SparkSecond, Ani, true); }

void ChangeSparkPlug::SparkOn(tq::Animator* Ani) { Step(SparkOn_.Get(), kNewSparks, OnSpark, Ani, false); }

// `pulled` separates removing from fitting: SparkOn passes false, so the new set neither adds to
// `count` nor loses its collider. With no `played` the error is logged, but the count, flag and
// wait still proceed.
void ChangeSparkPlug::Step(tq::Animator* played, std::string_view name, bool& flag, tq::Animator* Ani, bool pulled) {
  if (pulled) ++count;
  if (played)
    played->Play(name);
  else
    tq::Log::Error("ChangeSparkPlug on '{}': no controller to play \"{}\" on", GetGameObject().Name(), name);
  flag = true;
  // The collider is sought on the animated object itself, and a plug without a box collider is
  // left as it is.
  if (pulled && played)
    if (auto* box = played->GetGameObject().GetComponent<tq::BoxCollider>()) box->SetEnabled(false);
  StartRoutine(WaitRoutine(ClipLength(Ani, name)));
}

tq::Routine ChangeSparkPlug::WaitRoutine(float seconds) {
  co_await tq::WaitForSeconds{seconds};
  // Pulled one after the other, the first wait sees count 1 and fires OneSparkPlugRemoved; the
  // second sees 2 and fires BothRemoved, then SecondSparkPlugRemoved. If both are pulled before
  // the first wait ends, that routine fires all three and the second finds nothing left.
  if (count == 2) {
    BothRemoved.Invoke();
    count = 0;
  }
  if (SparkFirst) {
    OneSparkPlugRemoved.Invoke();
    SparkFirst = false;
  }
  if (SparkSecond) {
    SecondSparkPlugRemoved.Invoke();
    SparkSecond = false;
  }
  if (OnSpark) {
    NewSparkPlaced.Invoke();
    OnSpark = false;
  }
}

void ChangeSparkPlug::Reflect(tq::TypeRegistry& r) {
  r.Register<ChangeSparkPlug, tq::Behaviour>("ChangeSparkPlug")
      .Field("OnStart", &ChangeSparkPlug::OnStart)
      .Field("OneSparkPlugRemoved", &ChangeSparkPlug::OneSparkPlugRemoved)
      .Field("SecondSparkPlugRemoved", &ChangeSparkPlug::SecondSparkPlugRemoved)
      .Field("BothRemoved", &ChangeSparkPlug::BothRemoved)
      .Field("NewSparkPlaced", &ChangeSparkPlug::NewSparkPlaced)
      .Field("SparksOne", &ChangeSparkPlug::SparksOne)
      .Field("SparkTwo", &ChangeSparkPlug::SparkTwo)
      .Field("SparkOn_", &ChangeSparkPlug::SparkOn_)
      .Field("SparkFirst", &ChangeSparkPlug::SparkFirst)
      .Field("SparkSecond", &ChangeSparkPlug::SparkSecond)
      .Field("OnSpark", &ChangeSparkPlug::OnSpark)
      .Field("count", &ChangeSparkPlug::count)
      .Op("RemoveSparkOne", &ChangeSparkPlug::RemoveSparkOne)
      .Op("RemoveSparkTwo", &ChangeSparkPlug::RemoveSparkTwo)
      .Op("SparkOn", &ChangeSparkPlug::SparkOn);
}
