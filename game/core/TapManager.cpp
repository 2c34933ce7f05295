/*
 * Polls mouse or touch input and passes each new press to a callback as a screen point. Awake
 * claims the world's slot and registers Init for the broadcast; Start calls Init itself when the
 * broadcast is not to. Init settles which input Tap reads from then on.
 */
#include "game/core/TapManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameManager.h"

TapManager* TapManager::Instance() { return FoundInstance(); }

void TapManager::Awake() {
  ClaimSlot();
  GameManager::RegisterInit<&TapManager::Init>(*this);
}

void TapManager::Start() { StartUnlessInitByGameManager(InitFromGameManager); }

void TapManager::Init() {
  // There is no else branch, so a Mobile value set beforehand also holds on a desktop.
  if (tq::Application::IsMobilePlatform()) CurrentDevices = Device::Mobile;
}

void TapManager::Tap(const std::function<void(const glm::vec3&)>& callback) const {
  if (CurrentDevices == Device::DeskTop) {
    if (tq::Input::GetMouseButtonDown(0)) {
      const glm::vec2 at = tq::Input::MousePosition();
      callback(glm::vec3(at, 0.0f));
    }
    return;
  }
  const int count = tq::Input::TouchCount();
  for (int i = 0; i < count; ++i) {
    const tq::Touch touch = tq::Input::GetTouch(i);
    // Asked per finger, so a finger resting on the HUD does not block another finger's tap.
    if (tq::EventSystem::IsPointerOverGameObject(touch.fingerId)) continue;
    if (touch.phase != tq::TouchPhase::Began) continue;
    callback(glm::vec3(touch.position, 0.0f));
    tq::Log::Info(GetGameObject().Name());
  }
}

void TapManager::Reflect(tq::TypeRegistry& r) {
  r.RegisterEnum<Device>("Device", {{"DeskTop", 0}, {"Mobile", 1}});
  r.Register<TapManager, tq::Behaviour>("TapManager")
      .Field("InitFromGameManager", &TapManager::InitFromGameManager)
      .Field("CurrentDevices", &TapManager::CurrentDevices)
      .Op("Init", &TapManager::Init);
}
