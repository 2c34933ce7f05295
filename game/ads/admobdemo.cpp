/*
 * Draws its two buttons only while the active scene is named "Test". A press sets both panels
 * together, one on and the other off, and skips an unset reference. Until the first press the
 * panels keep the state they already had.
 */
#include "game/ads/admobdemo.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Gui.h"

void admobdemo::OnGUI() {
  tq::World* world = GetWorld();
  if (!world || world->ActiveScene().Name() != "Test") return;
  const auto show = [this](bool game) {
    if (ShowGameAds) ShowGameAds->SetActive(game);
    if (ShowIndieAds) ShowIndieAds->SetActive(!game);
  };
  if (tq::Gui::Button({700, 0, 200, 50}, "Show_Game_Ads")) show(true);
  if (tq::Gui::Button({950, 0, 200, 50}, "Show_Indie_Ads")) show(false);
}

void admobdemo::Reflect(tq::TypeRegistry& r) {
  r.Register<admobdemo, tq::Behaviour>("admobdemo")
      .Field("ShowGameAds", &admobdemo::ShowGameAds)
      .Field("ShowIndieAds", &admobdemo::ShowIndieAds);
}
