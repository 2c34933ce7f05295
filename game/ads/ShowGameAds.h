#pragma once
// The ad test scene's game-ads panel: immediate buttons for the interstitial, the rewarded
// request, the Amazon call and the native-ad scene.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class ShowGameAds final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);
  void OnGUI() override;

  /// Loads "NativeAdScene" and reports the scene it was pressed on. Both test panels.
  static void LoadNativeScene();
};
