#pragma once
// A trigger volume that turns its lookers (yaw only) towards whoever enters with one of
// TriggerTags, once per entry, then fires its enter list; leaving fires the exit list.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

#include <string>
#include <vector>

namespace tq {
class Transform;
class TypeRegistry;
} // namespace tq

class LookAtTrigger final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::vector<std::string> TriggerTags{"Player"};
  std::vector<tq::Ref<tq::Transform>> Looker;
  tq::EventList OnTriggerEnterEvent;
  tq::EventList OnTriggerExitEvent;

  /// Turns `looker` towards `t` about the vertical axis; nothing when `t` is none.
  void LookAt(tq::Transform* t, tq::Transform* looker);

  void OnTriggerEnter(tq::Collider& other) override;
  void OnTriggerExit(tq::Collider& other) override;
};
