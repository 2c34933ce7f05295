#pragma once
// A panel that hosts the panel banner: while it is open "PBFO" is 1 and the panel banner is
// requested; once the main menu was left and no network banner is used, the in-house banner is
// brought forward with it.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class NativeAdsController final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void OnEnable() override;
  void OnDisable() override;
  /// Loads the scene with build index 2.
  void NextScene();
};
