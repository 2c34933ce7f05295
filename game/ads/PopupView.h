#pragma once
// The store-rating prompt and the no-internet notice, through the native pop-ups. The prompt
// can appear 2 s after its scene starts, once the main menu was left ("POP" = 1) and unless a
// neutral build turned it off ("MGRU" = 1); the notice shows at most once per run. Answers are
// only logged.

#include "engine/core/Behaviour.h"
#include "game/core/WorldValue.h"

namespace tq {
class TypeRegistry;
}

class PopupView final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr const char* kRateTitle = "Like this game?";
  static constexpr const char* kRateMessage = "Please take a moment to rate it. Thanks for your support!";

  /// True until the no-internet notice was shown in this run (one per world).
  static bool internet() { return Internet::Get(); }

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void ShowRNow();
  /// Shows the rate-us dialog with the game's store page, then sends the screen hit "RUR".
  void OnRatePopUp();
  /// Shows the no-internet message box.
  void OnMessagePopUp();

private:
  struct InternetTag;
  using Internet = WorldValue<InternetTag, bool, true>;
  int m_listener = 0;
};
