#pragma once
// Sits on a trigger volume and fires `OnOccupied` when the first matching collider enters and
// `OnEmptied` when the last one leaves (including by being disabled or destroyed), so a lamp, a
// door or a sign can be on exactly while something is inside.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

#include <string>
#include <vector>

namespace tq {

class TriggerSwitch final : public Behaviour {
public:
  /// Only colliders whose object (or body's object) has this tag count; "" = every collider.
  std::string Tag;
  EventList OnOccupied;
  EventList OnEmptied;

  /// Colliders inside now.
  int Occupants() const { return static_cast<int>(m_inside.size()); }

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnDisable() override;

private:
  bool Counts(Collider& other) const;
  std::vector<Ref<Collider>> m_inside;
};

} // namespace tq
