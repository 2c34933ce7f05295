#pragma once
// A scene-bound cutscene starter: Play runs one of the manager's cutscenes; PlayThisTimeline
// plays this controller's own asset on a given timeline player, with its own skip button.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/AssetRef.h"
#include "engine/timeline/TimelineAsset.h"
#include "game/presentation/Cutscene.h"

namespace tq {
class Button;
class TimelinePlayer;
class TypeRegistry;
} // namespace tq

class TimelineController final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr float kSkipLeadTime = 0.2f; ///< seconds before the end a skip lands

  ::Cutscene Cutscene = ::Cutscene::Level1;            ///< what Play starts
  tq::AssetRef<tq::TimelineAsset> OverideThisTimeline; ///< what PlayThisTimeline plays
  tq::Ref<tq::Button> SkipButton;                      ///< may be none
  tq::Ref<tq::TimelinePlayer> playableDirector;        ///< the player last given to PlayThisTimeline

  /// TimelineManager.Instance.PlayFromTimelines(Cutscene). Scene event lists.
  void Play();
  /// Plays OverideThisTimeline on `playable` and wires the skip button; without one logs
  /// "NoSkipButtton". Scene event lists.
  void PlayThisTimeline(tq::TimelinePlayer* playable);
  /// Jumps playableDirector to 0.2 s before the end of its asset. The skip button.
  void SkipCutscene();
};
