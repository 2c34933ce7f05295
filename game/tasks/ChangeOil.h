#pragma once
// The oil job in the engine bay: cap off, pour the new oil, cap back on. Each step plays its
// state on the part, waits the length of the matching clip and then fires the event lists of
// every step done so far (the flags are never cleared, so later steps repeat earlier events).
// One per level scene, reached by the tap router through `instance`.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/EventList.h"
#include "game/core/WorldSlot.h"

#include <string_view>

namespace tq {
class Animator;
class TypeRegistry;
} // namespace tq

class ChangeOil final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kRemoveCap = "RemoveCap";
  static constexpr std::string_view kBottle = "Bottle";
  static constexpr std::string_view kCapOn = "CapOn";
  static constexpr std::string_view kGlowKey = "glow";

  /// The scene's oil job, set at start.
  static const WorldSlot<ChangeOil> instance;

  tq::EventList OnStart;
  tq::EventList CapRemoved; ///< after the cap-off animation (and after every later step)
  tq::EventList OilChanged; ///< after the pouring animation (and after the cap-on step)
  tq::EventList CapOn_;     ///< after the cap-on animation
  tq::Ref<tq::Animator> CapAnimation;
  tq::Ref<tq::Animator> BottleAnimation;
  bool CapRemovedBool = false;
  bool OildChangedBool = false;
  bool CapBool = false;

  /// Cap off; waits the "RemoveCap" clip of `Ani`. The tap router, scene wiring.
  void RemoveCap(tq::Animator* Ani);
  /// Pours the oil; waits the "Bottle" clip of `Ani`. The tap router, scene wiring.
  void GrabBottle(tq::Animator* Ani);
  /// Cap back on; waits the "CapOn" clip of `Ani`. Scene wiring.
  void CapOn(tq::Animator* Ani);
  /// Writes 1 under the preference key "glow". Scene wiring.
  void SetGuide();

  void Start() override;

private:
  void Step(tq::Animator* played, std::string_view name, bool& flag, tq::Animator* Ani);
  tq::Routine WaitRoutine(float seconds);
};
