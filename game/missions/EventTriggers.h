#pragma once
// Fires an event list at each step of its own lifecycle: creation, every enabling, start, every
// disabling.

#include "engine/core/Behaviour.h"
#include "engine/reflect/EventList.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class EventTriggers final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::EventList OnAwakeEvent;
  tq::EventList OnEnableEvent;
  tq::EventList OnStartEvent;
  tq::EventList OnDisableEvents;

  void Awake() override { OnAwakeEvent.Invoke(); }
  void OnEnable() override { OnEnableEvent.Invoke(); }
  void Start() override { OnStartEvent.Invoke(); }
  void OnDisable() override { OnDisableEvents.Invoke(); }
};
