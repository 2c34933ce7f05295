/*
 * Runs a short sequence: Start lowers the banner and arms the timer, then disable raises it and
 * closes the screen. The flag is stored when the timer is armed, so a later Start already skips
 * the sequence.
 */
#include "game/ads/disapleit.h"

#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AdsScene.h"

void disapleit::Start() {
  if (tq::PlayerPrefs::GetInt("disapleit", 0) != 0) return;
  AdsScene::SetSortingOrder(AdsScene::Find(AdsScene::kBanner), -10);
  Invoke("disable", 1.0f);
  tq::PlayerPrefs::SetInt("disapleit", 1);
}

void disapleit::disable() {
  AdsScene::SetSortingOrder(AdsScene::Find(AdsScene::kBanner), 2);
  // With fewer than three ancestors nothing is closed.
  tq::GameObject* parent = GetGameObject().Parent();
  tq::GameObject* grand = parent ? parent->Parent() : nullptr;
  if (tq::GameObject* above = grand ? grand->Parent() : nullptr) above->SetActive(false);
}

void disapleit::Reflect(tq::TypeRegistry& r) {
  r.Register<disapleit, tq::Behaviour>("disapleit").Op("disable", &disapleit::disable);
}
