#pragma once
// A two-way button over a configured tween: the first call plays it forwards from the start,
// the next backwards from where it is, and so on (a bonnet that opens and closes).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

namespace tq {
class Tween;
class TypeRegistry;
} // namespace tq

class DoTweenToggle final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::Ref<tq::Tween> Ani;    ///< the tween played (scene)
  tq::EventList OnForward;   ///< fired on each forward play
  tq::EventList OnBackwward; ///< fired on each backward play

  /// Forwards from the start, then backwards, alternately. A button or an event list.
  void Play();

  /// True when the next Play goes backwards.
  bool PlayedForward() const { return Toggle; }

private:
  bool Toggle = false;
};
