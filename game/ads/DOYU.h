#pragma once
// The in-house banner overlay on the root of "Ban(Clone)": the first copy survives scene
// loads and becomes `instance`, later copies destroy themselves at start. On its first frame it
// lays the overlay out for the banner kind and the device.

#include "engine/core/Behaviour.h"
#include "game/core/WorldSlot.h"

namespace tq {
class TypeRegistry;
}

class DOYU final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  /// The running world's live overlay component.
  static const WorldSlot<DOYU> instance;

  void Start() override;
  void Update() override;

  /// Refreshes the more-apps page, then (5 s later) the top banner. Triggered by name only.
  void Timer3();
  void Timer();
  void Timer2();
};
