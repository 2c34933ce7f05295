#pragma once
// One wheel screw: the wheel it belongs to and the animation controller that turns it. Taps on
// the screw reach its wheel through the workshop tap router.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace tq {
class Animator;
class TypeRegistry;
} // namespace tq

class ChangeTyres;

class Screw final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::Ref<ChangeTyres> Wheel;           ///< the wheel job this screw belongs to (scene)
  tq::Ref<tq::Animator> ScrewAnimation; ///< the screw's controller; taken from its own object at start

  void Start() override;
};
