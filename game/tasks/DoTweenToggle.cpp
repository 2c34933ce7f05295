/*
 * Plays one tween alternately forwards and backwards, with a flag flipped on each call choosing
 * the direction and the event list to fire.
 */
#include "game/tasks/DoTweenToggle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"

void DoTweenToggle::Play() {
  const bool wasForward = Toggle;
  Toggle = !Toggle;
  tq::Tween* tween = Ani.Get();
  // A missing tween is only logged: the flag has flipped and the list still fires, so listeners
  // keep alternating.
  if (!tween) tq::Log::Error("DoTweenToggle on '{}' has no tween to play", GetGameObject().Name());
  if (!wasForward) {
    if (tween) tween->Restart();
    OnForward.Invoke();
  } else {
    if (tween) tween->PlayBackwards();
    OnBackwward.Invoke();
  }
}

void DoTweenToggle::Reflect(tq::TypeRegistry& r) {
  r.Register<DoTweenToggle, tq::Behaviour>("DoTweenToggle")
      .Field("Ani", &DoTweenToggle::Ani)
      .Field("OnForward", &DoTweenToggle::OnForward)
      .Field("OnBackwward", &DoTweenToggle::OnBackwward)
      .Op("Play", &DoTweenToggle::Play);
}
