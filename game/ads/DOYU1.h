#pragma once
// An app tile of the level list or the completion screen: gone in a family build, its child 2
// shown on the tiles named "1", "ScrollView icon" and "ScrollView Poster". Its 11-second refresh
// cycle (Timer) runs only when started by name.

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace tq {
class TypeRegistry;
}

class DOYU1 final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  void Start() override;
  /// Every 11 s: the more-apps page shows its next app.
  tq::Routine Timer();
  void StartTimer();
};
