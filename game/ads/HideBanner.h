#pragma once
// A screen that hides the top banner while it is open and asks for a new one when it closes.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
}

class HideBanner final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void OnEnable() override;
  void OnDisable() override;

  /// Hides the network banner and the in-house banner's content.
  static void RemoveBanner();
  /// Requests a new top banner and shows the in-house banner's content again.
  static void ShowBanner();
};
