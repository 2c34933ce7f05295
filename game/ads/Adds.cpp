/*
 * Publishes a component's build flags as integer preferences in Awake, then in Start does the work
 * that needs a world: keeping its object across scene loads, holding the screen awake and creating
 * the "Notification" template.
 */
#include "game/ads/Adds.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/SceneLoader.h"
#include "engine/platform/KeepAwake.h"
#include "engine/reflect/TypeRegistry.h"

void Adds::Awake() {
  using tq::PlayerPrefs;
  // SmartBanner wins when both flags are set: both give 1, TopBanner alone 2, neither 0.
  const int banner = SmartBanner ? 1 : TopBanner ? 2 : 0;
  PlayerPrefs::SetInt("banner", banner);
  PlayerPrefs::SetInt("Hbanner", 0);
  PlayerPrefs::SetInt("2ads", 0);
  PlayerPrefs::SetInt("refresh", 0);
  PlayerPrefs::SetInt("disapleit", banner != 0 ? 1 : 0);
  PlayerPrefs::SetInt("IsFamily", IsFamily ? 1 : 0);
  // Must follow the IsFamily write above: an Amazon build stores 0 there even when the flag is
  // set.
  if (IsAmazon) {
    PlayerPrefs::SetInt("AmazonAds", 1);
    PlayerPrefs::SetInt("IsFamily", 0);
  } else {
    PlayerPrefs::SetInt("AmazonAds", 0);
  }
  PlayerPrefs::SetInt("Show_Ads", 1);
}

void Adds::Start() {
  tq::World* world = GetWorld();
  if (!world) return;
  if (!GetGameObject().Parent()) world->DontDestroyOnLoad(GetGameObject());
  if (tq::KeepAwake* awake = tq::KeepAwake::Of(*this)) awake->SetNeverSleep(true);
  tq::SceneLoader::Instantiate("Notification");
}

void Adds::Reflect(tq::TypeRegistry& r) {
  r.Register<Adds, tq::Behaviour>("Adds")
      .Field("SmartBanner", &Adds::SmartBanner)
      .Field("TopBanner", &Adds::TopBanner)
      .Field("IsFamily", &Adds::IsFamily)
      .Field("IsAmazon", &Adds::IsAmazon);
}
