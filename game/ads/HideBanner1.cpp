/*
 * Enabling resets "Hbannerr" to 0 and the next update of the object named "1" raises it to 1;
 * while "banner" is 0 neither step writes anything.
 */
#include "game/ads/HideBanner1.h"

#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"

using tq::PlayerPrefs;

void HideBanner1::OnEnable() {
  if (PlayerPrefs::GetInt("banner", 0) != 0) PlayerPrefs::SetInt("Hbannerr", 0);
}

void HideBanner1::Update() {
  if (PlayerPrefs::GetInt("banner", 0) != 0 && GetGameObject().Name() == "1" && PlayerPrefs::GetInt("Hbannerr", 0) == 0)
    PlayerPrefs::SetInt("Hbannerr", 1);
}

void HideBanner1::Reflect(tq::TypeRegistry& r) { r.Register<HideBanner1, tq::Behaviour>("HideBanner1"); }
