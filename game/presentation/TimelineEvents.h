#pragma once
// Active while a cutscene runs (an activation track spans it): enabling it puts the level into
// cutscene mode and shows the skip button when the cutscene may be skipped, disabling it
// returns to gameplay. Either way it fires its event list last.

#include "engine/core/Behaviour.h"
#include "engine/reflect/EventList.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class TimelineEvents final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  bool SkipAble = false;         ///< show the skip button during this cutscene
  tq::EventList OnTimelineStart; ///< after cutscene mode is on
  tq::EventList OnTimelineEnd;   ///< after gameplay mode is back

  void OnEnable() override;
  void OnDisable() override;
};
