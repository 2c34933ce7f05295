#pragma once
// The level's HUD controller: mission brief, complete and failed panels, focus mode (the
// on-screen controls fade out and the player loses control), pause and resume, and leaving the
// level directly or through the loading screen.
//
// A scene manager (find-on-demand Instance, Init from the init broadcast unless
// InitFromGameManager is false) and a tick client: while enabled its TickUpdate fades the controls
// toward 0 in focus mode and toward 1 otherwise, 1 alpha unit per second of game time. The
// panels' own buttons hide the brief and the pause panel; this class never does.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/core/IUpdateOptimizer.h"
#include "game/core/Manager.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tq {
class Button;
class CanvasGroup;
class GameObject;
class SceneLoadOperation;
class Slider;
class Text;
} // namespace tq

class GameManager;

namespace tq {
class TypeRegistry;
} // namespace tq

class UIManager final : public Manager<UIManager>, public IUpdateOptimizer {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr float kPauseTimeScale = 0.001f; ///< game time still creeps forward while paused
  static constexpr std::string_view kLevelScene = "Garage";
  static constexpr std::string_view kMenuScene = "Menu";
  static constexpr int kLastActivity = 9; ///< after it, Next picks a random 1..8

  bool InitFromGameManager = true;
  tq::Ref<tq::CanvasGroup> ControlsGroup;        ///< the on-screen controls; its alpha is the HUD fade
  tq::Ref<tq::Button> ActionButton;              ///< context action button, hidden at set-up
  std::vector<tq::Ref<tq::GameObject>> Controls; ///< hidden by OtherCnt
  tq::Ref<tq::GameObject> SpeedGuide;            ///< speed-test guide (the speed test shows it)
  tq::Ref<tq::GameObject> SpeedTestPanel;        ///< speed-test panel (the speed test shows it)
  tq::Ref<tq::Text> MissionRewardTxt;            ///< coin balance on the complete panel
  tq::Ref<tq::GameObject> MissionCompletePanel;
  tq::Ref<tq::GameObject> MissionFailedPanel;
  tq::Ref<tq::GameObject> MissionBriefPanel;
  tq::Ref<tq::Text> MissionBriefText;
  tq::Ref<tq::GameObject> Loading;   ///< the loading screen
  tq::Ref<tq::Slider> LoadingSlider; ///< loading progress, 0..1
  tq::Ref<tq::Text> LoadingText;     ///< loading percentage, "45%"

  /// The scene's HUD, found on demand.
  static UIManager* Instance();

  /// Set-up: takes the hub, hides the controls (alpha 0, they fade in) and the action button.
  void Init();
  void AddUpdate() override;
  void RemoveUpdate() override;
  /// The HUD fade, once per frame from the tick broadcast.
  void TickUpdate() override;

  /// Opens the brief with the translation of term `s`. Missions at set-up.
  void MissionBrief(const std::string& s);
  /// Opens the complete panel, adds `Coins` to "coins", shows the balance, focus on. Missions.
  void MissionComplete(int Coins);
  /// Opens the failed panel, focus on. Missions.
  void MissionFailed();
  /// Focus mode on (controls fade out, player control off) or off. Dialogue, cutscenes, camera shots.
  void Focus(bool focus);
  /// Hides every object in Controls. HUD button.
  void OtherCnt();
  /// Time scale 0.001, then an interstitial request. Pause button.
  void PauseBtn();
  /// Time scale 1. Resume button.
  void ResumeBtn();
  /// Reloads the level through the loading screen. Restart button.
  void Restart();
  /// Time scale 1, "Activity" advanced (9 becomes a random 1..8), the level reloaded directly.
  /// Next button.
  void Next();
  /// Loads the main menu directly; the time scale is left alone. Home button.
  void Home();
  /// Loads scene `str` through the loading screen. HUD buttons.
  void LoadScene(const std::string& str);

  /// Loading-bar value for an engine load progress: progress / 0.9, clamped to 0..1.
  static float LoadingFraction(float progress);
  /// Loading label for an engine load progress: the bar value in whole percent, "45%".
  static std::string LoadingPercent(float progress);

  /// True in focus mode.
  bool IsFocus() const { return isFocus; }
  /// The scene load the loading screen or Next started, while one is pending.
  const std::shared_ptr<tq::SceneLoadOperation>& PendingLoad() const { return operation; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

private:
  GameManager* Hub();
  bool LoadPending() const;
  void HoldPanels(bool hold);
  tq::Routine LoadingScreen(std::string scene);
  void ShowLoadingProgress(float progress);

  std::shared_ptr<tq::SceneLoadOperation> operation;
  tq::Ref<GameManager> gameManager;
  bool isFocus = false;
};
