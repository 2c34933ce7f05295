#include "game/core/GameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/reflect/LoadContext.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/ads/AddsCalling.h"
#include "game/analytics/FB_Analytics.h"
#include "game/analytics/GoogleAnalytics.h"
#include "game/core/CoinBalance.h"
#include "game/core/UIManager.h"

#include <nlohmann/json.hpp>

namespace {

// The control-input component belongs to the player module; the hub reaches it through the type
// registry by its name, so the two stay apart at compile time.
constexpr std::string_view kControllerType = "ControllerInputManager";
constexpr std::string_view kCanControlField = "CanControl";

// Field writes need a load context; a plain bool refers to nothing.
class NoReferences final : public tq::LoadContext {
public:
  tq::Result<tq::Object*> ResolveReference(const nlohmann::json&, const tq::TypeInfo*) override {
    return tq::Error{"no references here"};
  }
  tq::Result<tq::Object*> ResolveTarget(std::string_view) override { return tq::Error{"no targets here"}; }
  tq::Result<std::shared_ptr<tq::Asset>> ResolveAsset(std::type_index, const std::string&) override {
    return tq::Error{"no assets here"};
  }
};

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
  try {
    GoogleAnalytics* google = GoogleAnalytics::instance.Get();
    if (!google) return false;
    google->LogScreen(str);
    FB_Analytics* firebase = FB_Analytics::instance.Get();
    if (!firebase) return false;
    firebase->LogScreen(str);
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace

GameManager* GameManager::Instance() { return FoundInstance(); }

void GameManager::Awake() { ClaimSlot(); }

void GameManager::Start() { InitAllBehavior(); }

void GameManager::InitAllBehavior() {
#if defined(__ANDROID__)
  Mobile = true;
#else
  Mobile = false;
#endif
  tq::World::Running().SetTargetFrameRate(kTargetFrameRate);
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
  const tq::FieldInfo* field = type ? type->FindField(kCanControlField) : nullptr;
  if (!field) {
    tq::Log::Error("GameManager.SetControlls: {} has no field {}", kControllerType, kCanControlField);
    return;
  }
  NoReferences context;
  if (auto r = field->read(controller, nlohmann::json(value), context); !r)
    tq::Log::Error("GameManager.SetControlls: {}", r.ErrorMessage());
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

void GameManager::RateUs() {
  try {
    AddsCalling::Show_Rating();
  } catch (...) {
    // The ad layer must never stop a button.
  }
}

void GameManager::TwoX() {
  const std::int32_t balance = CoinBalance::Add(kTwoXCoins);
  UIManager* ui = UIManager::Instance();
  if (ui && ui->MissionRewardTxt)
    ui->MissionRewardTxt->SetText(CoinBalance::Label(balance));
  else
    tq::Log::Warning("GameManager.TwoX: no reward label (UIManager.MissionRewardTxt) to show {} on", balance);
  try {
    AddsCalling::Show_Rewarded_Ads();
  } catch (...) {
    // The coins are granted whether or not an ad shows.
  }
}

void GameManager::GoogleAnalytic(const std::string& str) {
  tq::Log::Info(str);
  if (!ForwardScreen(str)) tq::Log::Info(str);
}
