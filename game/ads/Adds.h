#pragma once
// The build's advertising flags, written into the preference store when the object is created
// (first scene), so every later reader sees them: "banner" (0 none, 1 smart, 2 standard),
// "AmazonAds", "IsFamily" and a few one-shot keys of the placement components. At start it
// survives scene loads, keeps the screen awake and makes the local-notification object.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class Adds final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  bool SmartBanner = false; ///< the smart banner at the top (wins over TopBanner)
  bool TopBanner = false;   ///< the standard banner at the top
  bool IsFamily = false;    ///< family build: no in-house promotion
  bool IsAmazon = false;    ///< Amazon store build (also turns IsFamily off)

  void Awake() override;
  void Start() override;
};
