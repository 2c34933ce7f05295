#pragma once
// The level's cutscenes: the list of timeline assets, the one timeline player that plays them,
// the skip button, and the switch between gameplay and cutscene mode (the player's state
// machine, foot grounding and look-at off, the HUD in focus mode, control off).
//
// A scene manager whose Instance is the stored slot only (empty until the manager's creation
// step). Init runs in the hub's init broadcast unless InitFromGameManager is false.

#include "engine/core/Ref.h"
#include "engine/reflect/AssetRef.h"
#include "engine/timeline/TimelineAsset.h"
#include "game/core/Manager.h"
#include "game/presentation/Cutscene.h"

#include <vector>

namespace tq {
class Button;
class LookAtIK;
class TimelinePlayer;
class TypeRegistry;
} // namespace tq

class TimelineHandler;

class TimelineManager final : public Manager<TimelineManager> {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr float kSkipLeadTime = 0.1f; ///< seconds before the end a skip lands

  bool InitFromGameManager = true;
  tq::Ref<tq::Button> SkipButton;                         ///< hidden outside skippable cutscenes
  tq::Ref<tq::TimelinePlayer> playableDirector;           ///< the shared timeline player
  std::vector<tq::AssetRef<tq::TimelineAsset>> Custscens; ///< indexed by Cutscene value
  Cutscene CurrentCutscene = Cutscene::Level1;            ///< read by nobody
  tq::Ref<TimelineHandler> Player;                        ///< the player's handler, found at Init
  tq::Ref<tq::LookAtIK> LIK;                              ///< the player's head look-at

  /// The stored manager, never searched for (nullptr before its creation step).
  static TimelineManager* Instance();

  /// Set-up: the player's handler and look-at, the skip button hidden. Init broadcast (or start).
  void Init();
  /// Plays cutscene `CurrentCutscene` (past the end of the list: the last one) and wires the skip
  /// button to SkipCutscene. Scene event lists.
  void PlayFromTimelines(Cutscene CurrentCutscene);
  void PlayFromTimelines(int index);
  /// Jumps the shared player to 0.1 s before the end of its asset; the rest plays out. Skip button.
  void SkipCutscene();
  /// Shows or hides the skip button's object. TimelineEvents.
  void SkipButtonHandler(bool skiable);
  /// Cutscene mode on or off. TimelineEvents.
  void isTimeLine(bool status);

  void Awake() override;
  void Start() override;
};
