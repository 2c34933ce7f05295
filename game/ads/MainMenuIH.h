#pragma once
// The main menu's in-house set-up: at start it makes the in-house overlays ("Big",
// "Inhouse_Ads", outside a family build), the ad service ("Admob") and the banner overlay
// ("Ban"), and the Amazon extra ("AdC"); when the menu closes it hides the in-house panels, may
// show an app-open ad and asks for a fresh top banner.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class MainMenuIH final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void Start() override;
  void OnDisable() override;

  /// Hides the banners, requests a new top banner, clears "Hbanner".
  static void banners();
  /// Marks the menu as left ("POP"), hides the in-house panels and shows the big in-house item.
  static void banners2();
};
