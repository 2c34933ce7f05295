#pragma once
// Each time it is enabled, fires OnEnableEvent after EnableDelay seconds of game time (a zero
// delay: the next frame). Disabling it first cancels the firing.

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/reflect/EventList.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class EventTriggersDelay final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  float EnableDelay = 0.0f;
  tq::EventList OnEnableEvent;

  void OnEnable() override;

private:
  tq::Routine FireLater();
};
