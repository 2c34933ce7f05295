#pragma once
// A trigger volume that carries whoever enters with one of TriggerTags: the entering object
// becomes a child of this one (keeping its world placement) and moves along with it until it
// leaves, when it goes back to the scene root where it stands.

#include "engine/core/Behaviour.h"
#include "engine/reflect/EventList.h"

#include <string>
#include <vector>

namespace tq {
class TypeRegistry;
} // namespace tq

class MakeChildEvent final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::vector<std::string> TriggerTags{"Player"};
  tq::EventList OnTriggerEnterEvent;
  tq::EventList OnTriggerExitEvent;

  void OnTriggerEnter(tq::Collider& other) override;
  void OnTriggerExit(tq::Collider& other) override;
};
