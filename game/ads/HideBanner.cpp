/*
 * Forwards enable and disable to two static methods, which keep the network banner and child 0 of
 * the in-house banner in step.
 */
#include "game/ads/HideBanner.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/AdmobScript.h"
#include "game/ads/AdsScene.h"

void HideBanner::OnEnable() { RemoveBanner(); }
void HideBanner::OnDisable() { ShowBanner(); }

void HideBanner::RemoveBanner() {
  // Without an ad service only the in-house part is hidden.
  if (AdmobScript* service = AdmobScript::instance.Get()) service->Hidee();
  AdsScene::SetActive(AdsScene::Child(AdmobScript::InHouseBanner(), 0), false);
}

void HideBanner::ShowBanner() {
  AddsCalling::Top_Banner();
  AdsScene::SetActive(AdsScene::Child(AdmobScript::InHouseBanner(), 0), true);
}

void HideBanner::Reflect(tq::TypeRegistry& r) { r.Register<HideBanner, tq::Behaviour>("HideBanner"); }
