#pragma once
// A level card's look follows its button: the lock shows while the button cannot be pressed,
// the mission details while it can.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace tq {
class Button;
class GameObject;
class TypeRegistry;
} // namespace tq

class LevelCard final : public tq::Behaviour {
public:
  /// Registers the type with its fields; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::Ref<tq::Button> Button;   ///< the card's button; the one on this object when none
  tq::Ref<tq::GameObject> Lock; ///< shown while locked
  tq::Ref<tq::GameObject> Open; ///< shown while unlocked (the play badge)

  /// True while the card's button can be pressed.
  bool Unlocked() const;

  void Start() override { Refresh(); }
  void LateUpdate() override { Refresh(); }

private:
  void Refresh();
};
