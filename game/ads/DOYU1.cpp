/*
 * Start destroys the object in a family build and otherwise turns on child 2 for three names.
 * Timer is started by name through StartTimer, which ignores the call while the component is
 * inactive.
 */
#include "game/ads/DOYU1.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AdsScene.h"
#include "game/ads/MoreAppsHandler.h"

void DOYU1::Start() {
  tq::World* world = GetWorld();
  if (world && tq::PlayerPrefs::GetInt("IsFamily", 0) == 1) {
    world->Destroy(GetGameObject());
    return;
  }
  const std::string& name = GetGameObject().Name();
  if (name == "1" || name == "ScrollView icon" || name == "ScrollView Poster")
    AdsScene::SetActive(AdsScene::Child(&GetGameObject(), 2), true);
}

tq::Routine DOYU1::Timer() {
  for (;;) {
    for (int i = 0; i < 11; ++i) co_await tq::WaitForSeconds{1.0f};
    // The page is looked up again on each round, so a round without one just passes.
    if (MoreAppsHandler* page = MoreAppsHandler::instance.Get()) page->StartUpdateUI(false);
  }
}

void DOYU1::StartTimer() {
  if (IsActiveAndEnabled()) StartRoutine(Timer());
}

void DOYU1::Reflect(tq::TypeRegistry& r) { r.Register<DOYU1, tq::Behaviour>("DOYU1").Op("Timer", &DOYU1::StartTimer); }
