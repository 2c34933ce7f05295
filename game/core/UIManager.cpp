/*
 * Runs the level's panels, the fade of the controls and the scene changes. Awake claims the slot
 * and registers Init, and the enable and disable steps add and remove the fade tick. Mission
 * results open a panel and then go through Focus, which sets the flag that TickUpdate reads and
 * passes the control lock to the game manager. The ways out of the level share one load operation:
 * LoadPending refuses a second load while it runs, and HoldPanels blocks the result panels
 * meanwhile.
 */
#include "game/core/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/SceneManager.h"
#include "engine/localization/Localization.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AddsCalling.h"
#include "game/core/CoinBalance.h"
#include "game/core/GameManager.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace {

constexpr std::string_view kActivityKey = "Activity";
// The engine's load progress stops at this value until the scene is ready to switch.
constexpr float kLoadReadyProgress = 0.9f;

// An unset reference is logged by its field name instead of being dereferenced, so the rest of the
// caller still runs.
void SetShown(const tq::Ref<tq::GameObject>& object, bool shown, std::string_view field) {
  if (object)
    object->SetActive(shown);
  else
    tq::Log::Error("UIManager: {} is not set in the scene", field);
}

void SetLabel(const tq::Ref<tq::Text>& label, std::string_view text, std::string_view field) {
  if (label)
    label->SetText(text);
  else
    tq::Log::Error("UIManager: {} is not set in the scene", field);
}

// Steps toward the target without passing it: 0.5 toward 1 with a step of 0.1 gives 0.6, while
// 0.95 is within one step and gives exactly 1.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

} // namespace

UIManager* UIManager::Instance() { return FoundInstance(); }

void UIManager::Awake() {
  // The first living manager keeps the slot. Init is registered for this object whether or not it
  // got the slot.
  ClaimSlot();
  GameManager::RegisterInit<&UIManager::Init>(*this);
}

void UIManager::OnEnable() { AddUpdate(); }

void UIManager::OnDisable() { RemoveUpdate(); }

void UIManager::Start() { StartUnlessInitByGameManager(InitFromGameManager); }

void UIManager::AddUpdate() { GameManager::AddTick<&UIManager::TickUpdate>(*this); }

void UIManager::RemoveUpdate() { GameManager::RemoveTick<&UIManager::TickUpdate>(*this); }

// Looks the game manager up again when the stored reference is empty, so Focus also works before
// Init has run or after the stored manager was destroyed.
GameManager* UIManager::Hub() {
  if (!gameManager) gameManager = GameManager::Instance();
  return gameManager.Get();
}

void UIManager::Init() {
  gameManager = GameManager::Instance();
  if (ControlsGroup)
    ControlsGroup->SetAlpha(0.0f);
  else
    tq::Log::Error("UIManager: ControlsGroup is not set in the scene");
  if (ActionButton)
    ActionButton->GetGameObject().SetActive(false);
  else
    tq::Log::Error("UIManager: ActionButton is not set in the scene");
}

void UIManager::TickUpdate() {
  // Returns without logging because this runs every frame; Init has already reported the missing
  // group.
  if (!ControlsGroup) return;
  const float target = isFocus ? 0.0f : 1.0f;
  // The step is the frame's game time, so a full fade takes one second at time scale 1 and almost
  // stands still at the pause scale.
  ControlsGroup->SetAlpha(MoveTowards(ControlsGroup->alpha, target, tq::Time::DeltaTime()));
}

void UIManager::MissionBrief(const std::string& s) {
  SetShown(MissionBriefPanel, true, "MissionBriefPanel");
  tq::Localization::TranslateOptions options;
  options.fixRightToLeft = true;
  options.maxLineLength = 0;
  options.leaveNumbers = true;
  options.applyParameters = false;
  SetLabel(MissionBriefText, tq::Localization::Translate(s, options), "MissionBriefText");
}

void UIManager::MissionComplete(int Coins) {
  SetShown(MissionCompletePanel, true, "MissionCompletePanel");
  // Every call adds the coins again, so a mission must report its completion once. The label shows
  // the new balance, not the reward.
  const std::int32_t balance = CoinBalance::Add(Coins);
  SetLabel(MissionRewardTxt, CoinBalance::Label(balance), "MissionRewardTxt");
  Focus(true);
}

void UIManager::MissionFailed() {
  SetShown(MissionFailedPanel, true, "MissionFailedPanel");
  Focus(true);
}

void UIManager::Focus(bool focus) {
  // Set before the game manager is looked up, so the controls still fade in a scene that has none.
  isFocus = focus;
  if (GameManager* hub = Hub())
    hub->SetControlls(!focus);
  else
    tq::Log::Error("UIManager.Focus: the scene has no GameManager to pass the control lock to");
}

void UIManager::OtherCnt() {
  // Empty entries are skipped. Nothing in this class shows these objects again.
  for (const auto& control : Controls)
    if (control) control->SetActive(false);
}

void UIManager::PauseBtn() {
  tq::Time::SetTimeScale(kPauseTimeScale);
  AddsCalling::Show_Ads();
}

void UIManager::ResumeBtn() { tq::Time::SetTimeScale(1.0f); }

bool UIManager::LoadPending() const {
  // The operation is kept after it ends, so IsDone decides here rather than the pointer alone. A
  // failed load also counts as done, which lets the player try again.
  if (!operation || operation->IsDone()) return false;
  tq::Log::Info("UIManager: '{}' is already loading; the press is ignored", operation->SceneName());
  return true;
}

void UIManager::Next() {
  if (LoadPending()) return; // a second press must not skip a mission
  tq::Time::SetTimeScale(1.0f);
  // A missing key reads as 0, so the first press stores 1; a stored 3 becomes 4, and 8 becomes 9.
  const std::int32_t current = tq::PlayerPrefs::GetInt(kActivityKey, 0);
  // After the last mission play goes on with a random earlier one, never the first or the last.
  const std::int32_t next = current == kLastActivity ? tq::Random::Range(1, kLastActivity) : current + 1;
  tq::PlayerPrefs::SetInt(kActivityKey, next);
  operation = tq::SceneManager::LoadSceneAsync(kLevelScene);
  // A null operation means that no load started, and the panels then stay open to another press.
  HoldPanels(operation != nullptr);
}

void UIManager::Home() {
  if (LoadPending()) return;
  operation = tq::SceneManager::LoadSceneAsync(kMenuScene);
  HoldPanels(operation != nullptr);
}

void UIManager::Restart() { LoadScene(std::string(kLevelScene)); }

void UIManager::LoadScene(const std::string& str) {
  if (LoadPending()) return;
  StartRoutine(LoadingScreen(str));
}

// Makes the result panels deaf to presses, or opens them again when `hold` is false. It works
// through a CanvasGroup on each panel, which is added the first time a panel has none.
void UIManager::HoldPanels(bool hold) {
  // While a load is pending the complete and failed panels take no further press.
  for (const auto& panel : {MissionCompletePanel, MissionFailedPanel}) {
    if (!panel) continue;
    auto* group = panel->GetComponent<tq::CanvasGroup>();
    if (!group) group = &panel->AddComponent<tq::CanvasGroup>();
    group->SetInteractable(!hold);
  }
}

// Stretches the engine's 0 to 0.9 over the whole bar: 0.45 gives 0.5, and 0.9 or more gives 1.
float UIManager::LoadingFraction(float progress) { return std::clamp(progress / kLoadReadyProgress, 0.0f, 1.0f); }

std::string UIManager::LoadingPercent(float progress) {
  // Rounds to the nearest whole percent: a progress of 0.405 gives the fraction 0.45 and the label
  // "45%".
  return fmt::format("{}%", std::lround(LoadingFraction(progress) * 100.0f));
}

void UIManager::ShowLoadingProgress(float progress) {
  // The bar and the label are both optional, and a missing one is not logged because this runs on
  // each frame of a load.
  if (LoadingSlider) LoadingSlider->SetValue(LoadingFraction(progress));
  if (LoadingText) LoadingText->SetText(LoadingPercent(progress));
}

// Coroutine that shows the loading screen for as long as the load lasts. The scene name is taken
// by value because the routine outlives the call that started it, and a reference could dangle
// after the first wait.
tq::Routine UIManager::LoadingScreen(std::string scene) {
  // Leaves the pause scale, so a restart from the pause panel does not load at nearly frozen game
  // time.
  tq::Time::SetTimeScale(1.0f);
  SetShown(Loading, true, "Loading");
  operation = tq::SceneManager::LoadSceneAsync(scene);
  HoldPanels(operation != nullptr);
  if (!operation) {
    // Not in the build (the engine logged why): give the player the level back.
    if (Loading) Loading->SetActive(false);
    tq::Log::Warning("UIManager: '{}' cannot be loaded; the level goes on", scene);
    co_return;
  }
  // A copy of the shared pointer keeps this load alive across the waits and ties the loop to it,
  // whatever the member holds later.
  const auto pending = operation;
  while (!pending->IsDone()) {
    ShowLoadingProgress(pending->Progress());
    // Gives control back to the engine until the next frame; without this wait the loop would
    // block the game while the load runs.
    co_await tq::NextFrame{};
  }
  // Only a failure needs undoing: the panels take presses again and the loading screen closes.
  // LoadPending no longer refuses, since the operation is done.
  if (pending->Failed()) {
    HoldPanels(false);
    if (Loading) Loading->SetActive(false);
    tq::Log::Warning("UIManager: '{}' could not be built; the level goes on", scene);
  }
}

// The strings are the registered names and are separate from the C++ identifiers, so renaming a
// member does not rename its entry.
void UIManager::Reflect(tq::TypeRegistry& r) {
  r.Register<UIManager, tq::Behaviour>("UIManager")
      .Field("InitFromGameManager", &UIManager::InitFromGameManager)
      .Field("ControlsGroup", &UIManager::ControlsGroup)
      .Field("ActionButton", &UIManager::ActionButton)
      .Field("Controls", &UIManager::Controls)
      .Field("SpeedGuide", &UIManager::SpeedGuide)
      .Field("SpeedTestPanel", &UIManager::SpeedTestPanel)
      .Field("MissionRewardTxt", &UIManager::MissionRewardTxt)
      .Field("MissionCompletePanel", &UIManager::MissionCompletePanel)
      .Field("MissionFailedPanel", &UIManager::MissionFailedPanel)
      .Field("MissionBriefPanel", &UIManager::MissionBriefPanel)
      .Field("MissionBriefText", &UIManager::MissionBriefText)
      .Field("Loading", &UIManager::Loading)
      .Field("LoadingSlider", &UIManager::LoadingSlider)
      .Field("LoadingText", &UIManager::LoadingText)
      .Op("Init", &UIManager::Init)
      .Op("MissionBrief", &UIManager::MissionBrief)
      .Op("MissionComplete", &UIManager::MissionComplete)
      .Op("MissionFailed", &UIManager::MissionFailed)
      .Op("Focus", &UIManager::Focus)
      .Op("OtherCnt", &UIManager::OtherCnt)
      .Op("PauseBtn", &UIManager::PauseBtn)
      .Op("ResumeBtn", &UIManager::ResumeBtn)
      .Op("Restart", &UIManager::Restart)
      .Op("Next", &UIManager::Next)
      .Op("Home", &UIManager::Home)
      .Op("LoadScene", &UIManager::LoadScene);
}
