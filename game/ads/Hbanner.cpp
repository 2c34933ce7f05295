/*
 * Raises the "Hbanner" preference on waking; MainMenuIH puts it back to 0 when its menu is
 * disabled.
 */
#include "game/ads/Hbanner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"

void Hbanner::Awake() {
  tq::PlayerPrefs::SetInt("Hbanner", 1);
  tq::Log::Info(GetGameObject().Name());
}

void Hbanner::Reflect(tq::TypeRegistry& r) { r.Register<Hbanner, tq::Behaviour>("Hbanner"); }
