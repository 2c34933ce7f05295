/*
 * Polls two preferences each frame to turn on a banner child once, then deactivates the big item.
 */
#include "game/ads/GoAwayAtEscapeKey.h"

#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AdsScene.h"

using tq::PlayerPrefs;

void GoAwayAtEscapeKey::Update() {
  if (PlayerPrefs::GetInt("banner", 0) == 0 && PlayerPrefs::GetInt("refresh", 0) == 0)
    AdsScene::SetActive(AdsScene::Child(AdsScene::Find(AdsScene::kBanner), 1), true);
  // Written after the check, so later frames skip the call until "refresh" is 0 again.
  PlayerPrefs::SetInt("refresh", 1);
  if (GetGameObject().Name() == "Big Image AppItem") GetGameObject().SetActive(false);
}

void GoAwayAtEscapeKey::Reflect(tq::TypeRegistry& r) {
  r.Register<GoAwayAtEscapeKey, tq::Behaviour>("GoAwayAtEscapeKey");
}
