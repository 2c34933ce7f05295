#pragma once
// A full-screen overlay faded through a UI group's alpha: FadeOut reveals the scene (opaque to
// transparent), FadeIn covers it. The fade holds its start value for `wait` seconds, then moves
// by Speed alpha units per second of game time, blocking touches to the HUD beneath until it has
// reached its target; then it fires OnFadeEnd. One fade at a time: a new one abandons the running
// one without its OnFadeEnd, and so does disabling the object.
//
// A scene manager (find-on-demand Instance, Init from the init broadcast unless
// InitFromGameManager is false); with FadeOutOnLoad the level is revealed at its start.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/EventList.h"
#include "game/core/Manager.h"

namespace tq {
class CanvasGroup;
}

/// The value is also the overlay's target alpha.
enum class FadingMode { FadeOut = 0, FadeIn = 1 };

namespace tq {
class TypeRegistry;
} // namespace tq

class Fading final : public Manager<Fading> {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  bool InitFromGameManager = true;
  tq::Ref<tq::CanvasGroup> Fader; ///< the overlay; its object is shown by a fade
  bool FadeOutOnLoad = false;     ///< reveal the level at its start
  tq::EventList OnFadeEnd;        ///< fired when a fade reaches its target

  /// The scene's fader, found on demand.
  static Fading* Instance();

  /// Level start: the reveal when FadeOutOnLoad.
  void Init();
  /// Abandons any running fade and starts one. `Speed` alpha units per second, `wait` seconds of
  /// hold first. Event lists and code.
  void DoFading(FadingMode Mode, float Speed, float wait = 1.0f);
  /// DoFading(FadeOut, 1, 1), for event lists and buttons.
  void DoFadingDo();

  void Awake() override;
  void Start() override;

private:
  tq::Routine Fade(FadingMode mode, float speed, float wait);
};
