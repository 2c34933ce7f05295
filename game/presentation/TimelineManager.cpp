/*
 * Plays cutscenes from the Custscens list on one timeline player and switches the level between
 * cutscene and gameplay mode. Init finds the player character through the GameManager and hides
 * the skip button. PlayFromTimelines starts a timeline and wires the button, but doesn't change
 * the mode: TimelineEvents does that through isTimeLine and SkipButtonHandler.
 */
#include "game/presentation/TimelineManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ik/LookAtIK.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/core/UIManager.h"
#include "game/presentation/TimelineHandler.h"

TimelineManager* TimelineManager::Instance() { return StoredInstance(); }

void TimelineManager::Awake() {
  ClaimSlot();
  GameManager::RegisterInit<&TimelineManager::Init>(*this);
}

void TimelineManager::Start() { StartUnlessInitByGameManager(InitFromGameManager); }

void TimelineManager::Init() {
  GameManager* hub = GameManager::Instance();
  tq::GameObject* player = hub ? hub->Player.Get() : nullptr;
  // Without a player character, Player stays unset; isTimeLine then still switches the HUD but
  // touches no character.
  if (player) {
    Player = tq::Ref<TimelineHandler>(player->GetComponent<TimelineHandler>());
    LIK = tq::Ref<tq::LookAtIK>(player->GetComponentInChildren<tq::LookAtIK>());
  } else {
    tq::Log::Warning("TimelineManager: no GameManager.Player, so cutscenes leave the player alone");
  }
  // Hidden until a TimelineEvents with SkipAble set shows it.
  SkipButtonHandler(false);
}

void TimelineManager::PlayFromTimelines(Cutscene cutscene) { PlayFromTimelines(static_cast<int>(cutscene)); }

void TimelineManager::PlayFromTimelines(int index) {
  // An empty list must be refused before the clamp below, which would otherwise yield -1.
  if (Custscens.empty() || index < 0) {
    tq::Log::Error("TimelineManager: no cutscene {} to play ({} in Custscens)", index, Custscens.size());
    return;
  }
  // Too high an index plays the last cutscene: with three in the list, 7 becomes 2.
  if (index >= static_cast<int>(Custscens.size())) index = static_cast<int>(Custscens.size()) - 1;
  tq::TimelinePlayer* director = playableDirector.Get();
  if (!director) {
    tq::Log::Error("TimelineManager: no playableDirector to play cutscene {} on", index);
    return;
  }
  director->Play(Custscens[static_cast<size_t>(index)].asset);
  if (tq::Button* skip = SkipButton.Get()) {
    // Each play wires the button anew, so the old listener goes first and one click skips once.
    skip->onClick.RemoveAllListeners();
    skip->onClick.AddListener([self = tq::Ref<TimelineManager>(this)] {
      if (self) self->SkipCutscene();
    });
  }
}

void TimelineManager::SkipCutscene() {
  // Stops short of the end by kSkipLeadTime, so the timeline still runs through its final stretch.
  if (tq::TimelinePlayer* director = playableDirector.Get()) director->SetTime(director->Duration() - kSkipLeadTime);
}

void TimelineManager::SkipButtonHandler(bool skiable) {
  if (tq::Button* skip = SkipButton.Get()) skip->GetGameObject().SetActive(skiable);
}

void TimelineManager::isTimeLine(bool status) {
  if (TimelineHandler* handler = Player.Get()) handler->IsTimeLine(status);
  if (UIManager* ui = UIManager::Instance()) ui->Focus(status);
  TimelineHandler* handler = Player.Get();
  // Looked up afresh at each switch, so a look-at component added or replaced since Init is the
  // one that changes; it is off during the cutscene and on again afterwards.
  LIK = tq::Ref<tq::LookAtIK>(handler ? handler->GetGameObject().GetComponentInChildren<tq::LookAtIK>() : nullptr);
  if (tq::LookAtIK* lookAt = LIK.Get()) lookAt->SetEnabled(!status);
}

void TimelineManager::Reflect(tq::TypeRegistry& r) {
  // PlayFromTimelines is overloaded, so a lambda picks the int version, letting event lists pass a
  // plain index.
  r.Register<TimelineManager, tq::Behaviour>("TimelineManager")
      .Field("InitFromGameManager", &TimelineManager::InitFromGameManager)
      .Field("SkipButton", &TimelineManager::SkipButton)
      .Field("playableDirector", &TimelineManager::playableDirector)
      .Field("Custscens", &TimelineManager::Custscens)
      .Field("CurrentCutscene", &TimelineManager::CurrentCutscene)
      .Op("Init", &TimelineManager::Init)
      .OpFn("PlayFromTimelines", tq::ArgKind::Int,
            [](TimelineManager& m, const tq::Arg& a) { m.PlayFromTimelines(std::get<int>(a)); })
      .Op("SkipCutscene", &TimelineManager::SkipCutscene)
      .Op("SkipButtonHandler", &TimelineManager::SkipButtonHandler)
      .Op("isTimeLine", &TimelineManager::isTimeLine);
}
