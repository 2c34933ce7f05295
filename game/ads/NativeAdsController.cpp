/*
 * Ties the banners to the panel's enabled state, with OnDisable mirroring OnEnable. The in-house
 * overlay moves between sorting orders 2 and -10, its first child goes on and off, and "PBFO" goes
 * between 1 and 0. Both sides ask OverlayToMove, which reads the settings anew at each call.
 */
#include "game/ads/NativeAdsController.h"

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/SceneManager.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/AdmobScript.h"
#include "game/ads/AdsScene.h"

using tq::PlayerPrefs;

namespace {
// The in-house banner comes forward with the panel only once the menu was left and no network
// banner is used.
tq::GameObject* OverlayToMove() {
  // Both keys default to 0, so with nothing stored the overlay stays where it is.
  if (PlayerPrefs::GetInt("POP", 0) != 1 || PlayerPrefs::GetInt("banner", 0) != 0) return nullptr;
  return AdsScene::Find(AdsScene::kBanner);
}
} // namespace

void NativeAdsController::OnEnable() {
  if (tq::GameObject* overlay = OverlayToMove()) {
    AdsScene::SetSortingOrder(overlay, 2);
    AdsScene::SetActive(AdsScene::Child(overlay, 0), true);
  }
  // Written before the request, so that code reached from Pannels_Banner already reads 1.
  PlayerPrefs::SetInt("PBFO", 1);
  AddsCalling::Pannels_Banner();
  tq::World* world = GetWorld();
  if (world && world->ActiveScene().Name() == "NativeAdScene") AddsCalling::Show_Ads();
}

void NativeAdsController::OnDisable() {
  if (tq::GameObject* overlay = OverlayToMove()) {
    AdsScene::SetSortingOrder(overlay, -10);
    AdsScene::SetActive(AdsScene::Child(overlay, 0), false);
  }
  PlayerPrefs::SetInt("PBFO", 0);
  if (AdmobScript* service = AdmobScript::instance.Get()) service->NBHidee();
}

void NativeAdsController::NextScene() { tq::SceneManager::LoadScene(2); }

void NativeAdsController::Reflect(tq::TypeRegistry& r) {
  r.Register<NativeAdsController, tq::Behaviour>("NativeAdsController")
      .Op("NextScene", &NativeAdsController::NextScene);
}
