#include "game/core/GameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/ads/AddsCalling.h"
#include "game/analytics/FB_Analytics.h"
#include "game/analytics/GoogleAnalytics.h"
#include "game/core/CoinBalance.h"
#include "game/core/Guarded.h"
#include "game/core/UIManager.h"

namespace {

// The control-input component belongs to the player module; the hub reaches it through the type
// registry by its name, so the two stay apart at compile time.
constexpr std::string_view kControllerType = "ControllerInputManager";
// The lock is the controller's registered bool operation, so the hub never writes its field.
constexpr std::string_view kCanControlOperation = "SetCanControl";

tq::Behaviour* FindController(const tq::GameObject& player) {
  const tq::TypeInfo* type = tq::TypeRegistry::Get().Find(kControllerType);
  if (!type) return nullptr;
  for (const auto& c : player.Components())
    if (type->isInstance(*c)) return dynamic_cast<tq::Behaviour*>(c.get());
  return nullptr;
}

// Both senders get the name; a missing sender or any error counts as a failure, and a failure in
// the first skips the second.
bool ForwardScreen(const std::string& str) noexcept {
  bool sent = false;
  const bool ran = Guarded("GameManager.GoogleAnalytic", [&] {
    GoogleAnalytics* google = GoogleAnalytics::instance.Get();
    if (!google) return;
    google->LogScreen(str);
    FB_Analytics* firebase = FB_Analytics::instance.Get();
    if (!firebase) return;
    firebase->LogScreen(str);
    sent = true;
  });
  return ran && sent;
}

} // namespace

GameManager* GameManager::Instance() { return FoundInstance(); }

void GameManager::Awake() { ClaimSlot(); }

void GameManager::Start() { InitAllBehavior(); }

void GameManager::InitAllBehavior() {
  Mobile = tq::Application::IsMobilePlatform(); // phones and tablets of every kind, and --touch
  if (tq::World* world = GetWorld()) world->SetTargetFrameRate(kTargetFrameRate);
  Controller = Player ? tq::Ref<tq::Behaviour>(FindController(*Player)) : tq::Ref<tq::Behaviour>();
  if (!m_InitAllBehavior.Empty()) m_InitAllBehavior.Invoke();
}

void GameManager::Update() {
  if (!m_TickUpdate.Empty()) m_TickUpdate.Invoke();
}

void GameManager::FixedUpdate() {
  if (!m_FixedTickUpdate.Empty()) m_FixedTickUpdate.Invoke();
}

void GameManager::SetControlls(bool value) {
  tq::Behaviour* controller = Controller.Get();
  if (!controller) {
    if (!m_warnedNoController)
      tq::Log::Warning("GameManager.SetControlls: the player has no {} to lock (said once)", kControllerType);
    m_warnedNoController = true;
    return;
  }
  const tq::TypeInfo* type = tq::TypeRegistry::Get().TypeOf(*controller);
  const tq::Operation* lock = type ? type->FindOperation(kCanControlOperation, tq::ArgKind::Bool) : nullptr;
  if (!lock) {
    tq::Log::Error("GameManager.SetControlls: {} has no operation {}(bool)", kControllerType, kCanControlOperation);
    return;
  }
  lock->invoke(*controller, tq::Arg(value));
}

void GameManager::SetPlayerPosition(tq::Transform* t) {
  if (!t) return;
  if (!Player) {
    tq::Log::Warning("GameManager.SetPlayerPosition: no Player is set, so nobody is moved");
    return;
  }
  Player->GetTransform().SetPositionAndRotation(t->Position(), t->Rotation());
}

void GameManager::TimeScale(float time) { tq::Time::SetTimeScale(time); }

void GameManager::RateUs() { AddsCalling::Show_Rating(); }

void GameManager::TwoX() {
  const std::int32_t balance = CoinBalance::Add(kTwoXCoins);
  UIManager* ui = UIManager::Instance();
  if (ui && ui->MissionRewardTxt)
    ui->MissionRewardTxt->SetText(CoinBalance::Label(balance));
  else
    tq::Log::Warning("GameManager.TwoX: no reward label (UIManager.MissionRewardTxt) to show {} on", balance);
  AddsCalling::Show_Rewarded_Ads(); // the coins are granted whether or not an ad shows
}

void GameManager::GoogleAnalytic(const std::string& str) {
  tq::Log::Info(str);
  if (!ForwardScreen(str)) tq::Log::Info(str);
}

void GameManager::Reflect(tq::TypeRegistry& r) {
  r.Register<GameManager, tq::Behaviour>("GameManager")
      .Field("Mobile", &GameManager::Mobile)
      .Field("Player", &GameManager::Player)
      .Op("SetControlls", &GameManager::SetControlls)
      .Op("SetPlayerPosition", &GameManager::SetPlayerPosition)
      .Op("TimeScale", &GameManager::TimeScale)
      .Op("RateUs", &GameManager::RateUs)
      .Op("TwoX", &GameManager::TwoX)
      .Op("GoogleAnalytic", &GameManager::GoogleAnalytic);
}
