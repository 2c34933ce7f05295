/*
 * Starts cutscenes in two ways: Play delegates to the scene's TimelineManager, while
 * PlayThisTimeline drives a given player itself and remembers it for SkipCutscene.
 */
#include "game/presentation/TimelineController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/Button.h"
#include "game/presentation/TimelineManager.h"

void TimelineController::Play() {
  TimelineManager* manager = TimelineManager::Instance();
  if (!manager) {
    tq::Log::Error("TimelineController on '{}': the scene has no TimelineManager", GetGameObject().Name());
    return;
  }
  manager->PlayFromTimelines(Cutscene);
}

void TimelineController::PlayThisTimeline(tq::TimelinePlayer* playable) {
  if (!playable) {
    tq::Log::Error("TimelineController on '{}': PlayThisTimeline needs a timeline player", GetGameObject().Name());
    return;
  }
  playable->Play(OverideThisTimeline.asset);
  playableDirector = tq::Ref<tq::TimelinePlayer>(playable);
  // The timeline is already playing here, so a missing button costs the skip but not the cutscene.
  if (tq::Button* skip = SkipButton.Get()) {
    // Clears earlier listeners, so repeated plays don't stack up and a button shared with another
    // starter obeys the latest one.
    skip->onClick.RemoveAllListeners();
    // Holds a Ref rather than a bare pointer, so a click after this controller is destroyed does
    // nothing.
    skip->onClick.AddListener([self = tq::Ref<TimelineController>(this)] {
      if (self) self->SkipCutscene();
    });
  } else {
    tq::Log::Error("NoSkipButtton");
  }
}

void TimelineController::SkipCutscene() {
  // A 30 s cutscene jumps to 29.8 s and plays out its last moments; before the first
  // PlayThisTimeline there is no player and nothing happens.
  if (tq::TimelinePlayer* director = playableDirector.Get()) director->SetTime(director->Duration() - kSkipLeadTime);
}

void TimelineController::Reflect(tq::TypeRegistry& r) {
  r.Register<TimelineController, tq::Behaviour>("TimelineController")
      .Field("Cutscene", &TimelineController::Cutscene)
      .Field("OverideThisTimeline", &TimelineController::OverideThisTimeline)
      .Field("SkipButton", &TimelineController::SkipButton)
      .Op("Play", &TimelineController::Play)
      .Op("PlayThisTimeline", &TimelineController::PlayThisTimeline)
      .Op("SkipCutscene", &TimelineController::SkipCutscene);
}
