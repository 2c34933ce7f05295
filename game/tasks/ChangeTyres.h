#pragma once
// One wheel's tyre change, on a trigger volume beside the wheel. Walking in offers the job on
// the HUD action button; pressing it starts the close-up and a phase. Phase one undoes the
// screws (each finished tap animation adds one to Count until TotalScrewCount), phase two, from
// the next press, does them up again (Count back to 0). Each phase start and end fires an event
// list for the mission wiring.
//
// A trigger volume first (TriggerTags, the enter and exit lists, hiding a ButtonEventsAssign's
// button on leaving); on top of that the HUD action button is bound on entering and hidden on
// leaving, for any collider.

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/EventList.h"
#include "game/missions/TriggerEvents.h"
#include "game/tasks/CameraFocusLink.h"

#include <string_view>
#include <vector>

namespace tq {
class Animator;
class TypeRegistry;
} // namespace tq

class Screw;

class ChangeTyres final : public TriggerEvents {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kPhaseOneDefault = "ScrewDefault";
  static constexpr std::string_view kPhaseTwoDefault = "ScrewPhaseTwoDefault";
  static constexpr std::string_view kPhaseOnePlay = "Play1";
  static constexpr std::string_view kPhaseTwoPlay = "Play2";
  static constexpr std::string_view kPhaseOneClip = "Screw";
  static constexpr std::string_view kPhaseTwoClip = "ScrewPhaseTwoPlay";

  std::vector<tq::Ref<Screw>> Screws; ///< the wheel's screws (scene)
  bool PhaseOneComplete = false;      ///< all screws undone; the next press starts phase two
  int TotalScrewCount = 0;            ///< screw taps that complete phase one (scene)
  tq::EventList OnPhaseOneStart;
  tq::EventList OnPhaseTwoStart;
  tq::EventList OnPhaseOneCompelete;
  tq::EventList OnPhaseTwoCompelete;

  /// Starts the close-up and the current phase. Bound to the HUD action button while the player
  /// is inside; event lists may call it too.
  void StartWheelChange();
  /// One tap on a screw of this wheel, with that screw's controller. The tap router.
  void ScrewCompeleteChecker(tq::Animator* Ani);

  /// Screws undone so far (taps, not distinct screws).
  int ScrewCount() const { return Count; }
  /// True while a screw animation plays and taps are ignored.
  bool IsAnimating() const { return AnimationDely; }

  void Start() override;
  void OnTriggerEnter(tq::Collider& other) override;
  void OnTriggerExit(tq::Collider& other) override;

private:
  void SetScrewHighlighters(bool value);
  tq::Routine AnimationRotine(float l);

  CameraFocusLink Focus;
  bool AnimationDely = false;
  int Count = 0;
};
