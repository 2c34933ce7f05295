#pragma once
// The completion screen's in-house item: shown with a chance of one in three each time the screen
// opens, and always once it has been shown.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace tq {
class GameObject;
class TypeRegistry;
} // namespace tq

class BigImageController final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  tq::Ref<tq::GameObject> inhouse; ///< child 1 of "IH_Complete"
  int mine = 0;

  void OnEnable() override;
};
