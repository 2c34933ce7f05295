/*
 * Fades an overlay by running one routine at a time. Awake claims the manager slot and joins the
 * init broadcast, Init may start the opening reveal, and every fade goes through DoFading, which
 * replaces the running routine with a new Fade.
 */
#include "game/core/Fading.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/GameManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Equal within a relative tolerance of one in a million (and a few denormals near zero).
bool Approximately(float a, float b) {
  // The small floor matters at zero: comparing 0 with 0 makes the relative part 0, and the strict
  // comparison below would then fail.
  const float tolerance =
      std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8);
  return std::fabs(a - b) < tolerance;
}
} // namespace

Fading* Fading::Instance() { return FoundInstance(); }

void Fading::Awake() {
  ClaimSlot();
  GameManager::RegisterInit<&Fading::Init>(*this);
}

void Fading::Start() { StartUnlessInitByGameManager(InitFromGameManager); }

void Fading::Init() {
  if (FadeOutOnLoad) DoFading(FadingMode::FadeOut, 1.0f, 1.0f);
}

void Fading::DoFadingDo() { DoFading(FadingMode::FadeOut, 1.0f, 1.0f); }

void Fading::DoFading(FadingMode Mode, float Speed, float wait) {
  // Stops the old fade before checking Fader, so a call that fails on a missing overlay still ends
  // it.
  StopAllRoutines();
  if (!Fader) {
    tq::Log::Error("Fading on '{}': Fader is not set in the scene", GetGameObject().Name());
    return;
  }
  StartRoutine(Fade(Mode, Speed, wait));
}

tq::Routine Fading::Fade(FadingMode mode, float speed, float wait) {
  tq::Ref<tq::CanvasGroup> fader = Fader;
  fader->SetBlocksRaycasts(true);
  // The start alpha is set before the object is activated, so the overlay never appears with the
  // alpha left by an earlier fade.
  fader->SetAlpha(mode == FadingMode::FadeOut ? 1.0f : 0.0f);
  fader->GetGameObject().SetActive(true);
  co_await tq::WaitForSeconds{wait};
  const float target = static_cast<float>(static_cast<int>(mode));
  for (;;) {
    // Checked on each pass because the overlay may be destroyed while the routine is suspended;
    // OnFadeEnd is not fired then.
    if (!fader) co_return; // the overlay went away with its object
    if (Approximately(fader->alpha, target)) {
      fader->SetAlpha(target);
      fader->SetBlocksRaycasts(false);
      OnFadeEnd.Invoke();
      co_return;
    }
    const float step = tq::Time::DeltaTime() * speed;
    const float a = fader->alpha;
    // Lands exactly on the target when one step would reach or pass it. Fading out at speed 1 with
    // a 0.02 s frame, alpha 0.5 becomes 0.48, while 0.01 becomes 0 and the next pass finishes the
    // fade.
    const float next = std::fabs(target - a) <= step ? target : a + (target > a ? step : -step);
    fader->SetAlpha(std::clamp(next, 0.0f, 1.0f));
    co_await tq::NextFrame{};
  }
}

void Fading::Reflect(tq::TypeRegistry& r) {
  r.Register<Fading, tq::Behaviour>("Fading")
      .Field("InitFromGameManager", &Fading::InitFromGameManager)
      .Field("Fader", &Fading::Fader)
      .Field("FadeOutOnLoad", &Fading::FadeOutOnLoad)
      .Field("OnFadeEnd", &Fading::OnFadeEnd)
      .Op("Init", &Fading::Init)
      .Op("DoFadingDo", &Fading::DoFadingDo)
      // Event lists pass one argument: the mode, at speed 1 after the usual 1 s hold.
      .OpFn("DoFading", tq::ArgKind::Int, [](Fading& f, const tq::Arg& a) {
        // Any argument other than 0 selects FadeIn.
        f.DoFading(std::get<int>(a) == 0 ? FadingMode::FadeOut : FadingMode::FadeIn, 1.0f, 1.0f);
      });
}
