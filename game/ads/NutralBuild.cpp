/*
 * Stores the switches first and removes the overlays second, so the settings hold even when no
 * world is running and nothing can be destroyed. An overlay that is not found is skipped, which
 * makes a repeated disable harmless.
 */
#include "game/ads/NutralBuild.h"

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AdsScene.h"

void NutralBuild::OnDisable() {
  tq::PlayerPrefs::SetInt("IsFamily", 1);
  tq::PlayerPrefs::SetInt("MGRU", 1);
  tq::PlayerPrefs::SetInt("banner", 0);
  tq::World* world = tq::World::TryRunning();
  if (!world) return;
  for (std::string_view name : {AdsScene::kBig, AdsScene::kBanner, AdsScene::kInHouse})
    if (tq::GameObject* overlay = AdsScene::Find(name)) world->Destroy(*overlay);
}

void NutralBuild::Reflect(tq::TypeRegistry& r) { r.Register<NutralBuild, tq::Behaviour>("NutralBuild"); }
