#pragma once
// A trigger volume that fires its event lists when a collider carrying one of TriggerTags enters
// or leaves it (once per matching entry). Leaving also hides the action button that a
// ButtonEventsAssign on the same object offered. The two reactions may be extended (the tyre job).

#include "engine/core/Behaviour.h"
#include "engine/reflect/EventList.h"

#include <string>
#include <vector>

namespace tq {
class TypeRegistry;
} // namespace tq

class TriggerEvents : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::vector<std::string> TriggerTags{"Player"};
  tq::EventList OnTriggerEnterEvent;
  tq::EventList OnTriggerExitEvent;

  void OnTriggerEnter(tq::Collider& other) override;
  void OnTriggerExit(tq::Collider& other) override;
};
