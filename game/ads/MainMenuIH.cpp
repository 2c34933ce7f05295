/*
 * Builds the menu's ad objects at start and winds them down when the component is disabled. Start
 * reads the "IsFamily", "banner" and "AmazonAds" preferences to decide what to create or show;
 * OnDisable runs banners2 before the app-open ad and banners after it.
 */
#include "game/ads/MainMenuIH.h"

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/SceneLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/AdmobScript.h"
#include "game/ads/AdsScene.h"

using tq::PlayerPrefs;

void MainMenuIH::Start() {
  tq::World* world = GetWorld();
  if (!world) return;
  if (tq::Canvas* canvas = world->FindFirst<tq::Canvas>(); canvas && AdsScene::ActiveBuildIndex() == 0)
    canvas->SetSortingOrder(5);
  if (PlayerPrefs::GetInt("IsFamily", 0) == 0) {
    tq::SceneLoader::Instantiate("Big");
    tq::SceneLoader::Instantiate("Inhouse_Ads");
    tq::GameObject* two = AdsScene::Find("2");
    // Of the first three children of "2" the third alone is left on; banners2 later turns all
    // three off.
    AdsScene::SetActive(AdsScene::Child(two, 0), false);
    AdsScene::SetActive(AdsScene::Child(two, 1), false);
    AdsScene::SetActive(AdsScene::Child(two, 2), true);
  }
  tq::SceneLoader::Instantiate("Admob");
  tq::SceneLoader::Instantiate("Ban");
  if (PlayerPrefs::GetInt("banner", 0) == 0) AdsScene::SetActive(AdmobScript::InHouseBanner(), true);
  if (PlayerPrefs::GetInt("AmazonAds", 0) == 1) tq::SceneLoader::Instantiate("AdC");
}

void MainMenuIH::OnDisable() {
  // The panels go before the app-open ad may appear, and "AppIsOpen" is cleared before the service
  // is asked.
  banners2();
  PlayerPrefs::SetInt("AppIsOpen", 0);
  if (AdmobScript* service = AdmobScript::instance.Get()) service->ShowAdIfAvailable();
  banners();
  if (PlayerPrefs::GetInt("banner", 0) == 0) AdsScene::SetActive(AdmobScript::InHouseBanner(), false);
}

void MainMenuIH::banners() {
  // The old banner is hidden before a new one is requested; swapped, the hide could strike the new
  // one.
  if (AdmobScript* service = AdmobScript::instance.Get()) service->Hidee();
  AddsCalling::Top_Banner();
  PlayerPrefs::SetInt("Hbanner", 0);
}

void MainMenuIH::banners2() {
  PlayerPrefs::SetInt("POP", 1);
  PlayerPrefs::SetInt("Hbanner", 0);
  // A family build made no panels in Start, so it stops here, with both preferences already
  // written.
  if (PlayerPrefs::GetInt("IsFamily", 0) != 0) return;
  tq::GameObject* two = AdsScene::Find("2");
  for (std::size_t i = 0; i < 3; ++i) AdsScene::SetActive(AdsScene::Child(two, i), false);
  tq::GameObject* big = AdsScene::Find(AdsScene::kBig);
  AdsScene::SetActive(AdsScene::Child(AdsScene::Child(AdsScene::Child(big, 0), 0), 0), true);
}

void MainMenuIH::Reflect(tq::TypeRegistry& r) { r.Register<MainMenuIH, tq::Behaviour>("MainMenuIH"); }
