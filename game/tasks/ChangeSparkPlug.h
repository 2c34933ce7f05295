#pragma once
// The spark-plug job: pull the two old plugs, fit the new set. Each step plays its state, waits
// the length of the matching clip and fires the events of the steps waiting for it; when two
// plugs have come out, BothRemoved fires first. A pulled plug's box collider is switched off so
// it cannot be tapped again. One per level scene, reached by the tap router through `instance`.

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

class ChangeSparkPlug final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kSparkOne = "Spark";
  static constexpr std::string_view kSparkTwo = "Spark2";
  static constexpr std::string_view kNewSparks = "NewSparks";

  /// The scene's spark-plug job, set at start.
  static const WorldSlot<ChangeSparkPlug> instance;

  tq::EventList OnStart;
  tq::EventList OneSparkPlugRemoved;
  tq::EventList SecondSparkPlugRemoved;
  tq::EventList BothRemoved;
  tq::EventList NewSparkPlaced;
  tq::Ref<tq::Animator> SparksOne; ///< first old plug
  tq::Ref<tq::Animator> SparkTwo;  ///< second old plug
  tq::Ref<tq::Animator> SparkOn_;  ///< the new set
  bool SparkFirst = false;
  bool SparkSecond = false;
  bool OnSpark = false;
  int count = 0; ///< plugs pulled since BothRemoved last fired

  /// Pulls the first plug; waits the "Spark" clip of `Ani`. The tap router, scene wiring.
  void RemoveSparkOne(tq::Animator* Ani);
  /// Pulls the second plug; waits the "Spark2" clip of `Ani`. The tap router, scene wiring.
  void RemoveSparkTwo(tq::Animator* Ani);
  /// Fits the new set; waits the "NewSparks" clip of `Ani`. Scene wiring.
  void SparkOn(tq::Animator* Ani);

  void Start() override;

private:
  void Step(tq::Animator* played, std::string_view name, bool& flag, tq::Animator* Ani, bool pulled);
  tq::Routine WaitRoutine(float seconds);
};
