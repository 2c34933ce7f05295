/*
 * Entering the trigger binds StartWheelChange to the shared HUD button; a press opens the close-up
 * and picks the phase from PhaseOneComplete. Taps then arrive at ScrewCompeleteChecker, which
 * plays the screw, moves Count and starts AnimationRotine, where the end of a phase is decided.
 * AnimationDely keeps taps out while a screw turns, so they are counted one by one.
 */
#include "game/tasks/ChangeTyres.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/core/UIManager.h"
#include "game/missions/HiglighterHandler.h"
#include "game/tasks/ClipLength.h"
#include "game/tasks/Screw.h"

namespace {

// Null when there is no UIManager or its button is unset; entering logs that, leaving ignores it.
tq::Button* ActionButton() {
  UIManager* ui = UIManager::Instance();
  return ui ? ui->ActionButton.Get() : nullptr;
}

void HighlightOn(const tq::GameObject& object, bool value) {
  if (auto* h = object.GetComponentInChildren<HiglighterHandler>()) h->Highlight(value);
}

} // namespace

void ChangeTyres::Start() {
  Count = 0;
  // The link has to be found here, since every later Focus call does nothing without it.
  Focus.Find(GetGameObject());
  SetScrewHighlighters(false);
}

void ChangeTyres::OnTriggerEnter(tq::Collider& other) {
  TriggerEvents::OnTriggerEnter(other);
  tq::Button* button = ActionButton();
  if (!button) {
    tq::Log::Error("ChangeTyres on '{}': the HUD has no action button", GetGameObject().Name());
    return;
  }
  // Without this, walking in twice would leave two listeners, and one press would start the change
  // twice.
  button->onClick.RemoveAllListeners();
  // The listener keeps a Ref and tests it at the press, so a wheel that no longer resolves is
  // skipped.
  tq::Ref<ChangeTyres> self(this);
  button->onClick.AddListener([self] {
    if (ChangeTyres* wheel = self.Get()) wheel->StartWheelChange();
  });
  button->GetGameObject().SetActive(true);
}

void ChangeTyres::OnTriggerExit(tq::Collider& other) {
  TriggerEvents::OnTriggerExit(other);
  if (tq::Button* button = ActionButton()) button->GetGameObject().SetActive(false);
}

void ChangeTyres::StartWheelChange() {
  Focus.SetFlag("OffControls", true);
  Focus.SetFlag("OnControls", true);
  Focus.SetFlag("EndManually", true);
  Focus.Focus();
  AnimationDely = false;
  const bool two = PhaseOneComplete;
  (two ? OnPhaseTwoStart : OnPhaseOneStart).Invoke();
  // Puts the screws into the starting pose of the chosen phase; empty entries and screws without a
  // controller are passed over.
  for (const auto& screw : Screws)
    if (Screw* s = screw.Get(); s && s->ScrewAnimation)
      s->ScrewAnimation->Play(two ? kPhaseTwoDefault : kPhaseOneDefault);
  SetScrewHighlighters(true);
}

void ChangeTyres::ScrewCompeleteChecker(tq::Animator* Ani) {
  if (AnimationDely) return;
  if (!Ani) {
    tq::Log::Error("ChangeTyres on '{}': a screw without an animation controller was tapped", GetGameObject().Name());
    return;
  }
  // The state played and the clip measured have different names: phase one plays "Play1" but waits
  // for the clip "Screw". With TotalScrewCount 4, four taps take Count from 0 to 4, and four taps
  // in phase two bring it back to 0.
  float length = 0.0f;
  if (PhaseOneComplete) {
    Ani->Play(kPhaseTwoPlay);
    length = ClipLength(Ani, kPhaseTwoClip);
    --Count;
  } else {
    Ani->Play(kPhaseOnePlay);
    length = ClipLength(Ani, kPhaseOneClip);
    ++Count;
  }
  StartRoutine(AnimationRotine(length));
  HighlightOn(Ani->GetGameObject(), false);
}

tq::Routine ChangeTyres::AnimationRotine(float l) {
  AnimationDely = true;
  // Count changed at the tap but is judged only after this wait, so the last screw finishes
  // turning before the close-up ends and the phase's events fire.
  co_await tq::WaitForSeconds{l};
  AnimationDely = false;
  if (PhaseOneComplete) {
    if (Count == 0) {
      Focus.FocusEnd();
      OnPhaseTwoCompelete.Invoke();
      SetScrewHighlighters(false);
    }
  } else if (Count == TotalScrewCount) {
    Focus.FocusEnd();
    // Set before the list is invoked, so a listener that calls StartWheelChange already gets phase
    // two.
    PhaseOneComplete = true;
    OnPhaseOneCompelete.Invoke();
    SetScrewHighlighters(false);
  }
}

void ChangeTyres::SetScrewHighlighters(bool value) {
  for (const auto& screw : Screws)
    if (Screw* s = screw.Get()) HighlightOn(s->GetGameObject(), value);
}

void ChangeTyres::Reflect(tq::TypeRegistry& r) {
  r.Register<ChangeTyres, TriggerEvents>("ChangeTyres")
      .Field("Screws", &ChangeTyres::Screws)
      .Field("PhaseOneComplete", &ChangeTyres::PhaseOneComplete)
      .Field("TotalScrewCount", &ChangeTyres::TotalScrewCount)
      .Field("OnPhaseOneStart", &ChangeTyres::OnPhaseOneStart)
      .Field("OnPhaseTwoStart", &ChangeTyres::OnPhaseTwoStart)
      .Field("OnPhaseOneCompelete", &ChangeTyres::OnPhaseOneCompelete)
      .Field("OnPhaseTwoCompelete", &ChangeTyres::OnPhaseTwoCompelete)
      .Op("StartWheelChange", &ChangeTyres::StartWheelChange)
      .Op("ScrewCompeleteChecker", &ChangeTyres::ScrewCompeleteChecker);
}
