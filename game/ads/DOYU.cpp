/*
 * Keeps the in-house banner overlay to one copy across scene loads and fits its children to the
 * chosen banner kind. The "update" preference passes the work on: the overlay's Start writes 0,
 * and the next Update does the fitting and writes 1. A separate timer chain refreshes the
 * more-apps page and later calls MainMenuIH::banners.
 */
#include "game/ads/DOYU.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AdsScene.h"
#include "game/ads/DeviceTypeChecker.h"
#include "game/ads/MainMenuIH.h"
#include "game/ads/MoreAppsHandler.h"

using tq::PlayerPrefs;

const WorldSlot<DOYU> DOYU::instance;

void DOYU::Start() {
  tq::World* world = GetWorld();
  if (!world) return;
  const bool overlay = GetGameObject().Name() == AdsScene::kBanner;
  if (overlay) {
    if (DOYU* first = instance.Get(); first && first != this) {
      world->DestroyImmediate(GetGameObject());
      // Returning before "update" is reset matters: a second fitting pass would destroy another
      // child of the surviving overlay.
      return;
    }
    WorldSlot<DOYU>::Set(*world, this);
  }
  if (!GetGameObject().Parent()) world->DontDestroyOnLoad(GetGameObject());
  if (AdsScene::ActiveBuildIndex() == 0) AdsScene::SetSortingOrder(AdsScene::Find("Canvas"), 5);
  if (overlay) PlayerPrefs::SetInt("update", 0);
}

void DOYU::Update() {
  if (PlayerPrefs::GetInt("update", 0) == 0) {
    tq::GameObject* root = AdsScene::Find(AdsScene::kBanner);
    tq::World* world = GetWorld();
    if (root && world) {
      if (PlayerPrefs::GetInt("banner", 0) == 2) {
        // A standard network banner needs no in-house banner.
        if (tq::GameObject* banner = AdsScene::Child(root, 0)) world->Destroy(*banner);
      } else {
        // Child 1 goes first, which leaves child 0 at its index for the scaling below.
        if (tq::GameObject* second = AdsScene::Child(root, 1)) world->Destroy(*second);
        if (tq::GameObject* banner = AdsScene::Child(root, 0)) {
          const float height = DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Phone ? 0.45f : 0.75f;
          banner->GetTransform().SetLocalScale({2.3f, height, 1.0f});
        }
      }
    }
  }
  PlayerPrefs::SetInt("update", 1);
}

void DOYU::Timer3() {
  if (MoreAppsHandler* page = MoreAppsHandler::instance.Get()) page->StartUpdateUI(false);
  // The chain adds up to 5 seconds: 2 until Timer, then 3 more until Timer2.
  Invoke("Timer", 2.0f);
}

void DOYU::Timer() { Invoke("Timer2", 3.0f); }

void DOYU::Timer2() {
  // Checked only now, because the overlay or the banner kind may have changed during the wait.
  if (AdsScene::Find(AdsScene::kBanner) && PlayerPrefs::GetInt("banner", 0) != 0) MainMenuIH::banners();
}

void DOYU::Reflect(tq::TypeRegistry& r) {
  r.Register<DOYU, tq::Behaviour>("DOYU")
      .Op("Timer3", &DOYU::Timer3)
      .Op("Timer", &DOYU::Timer)
      .Op("Timer2", &DOYU::Timer2);
}
