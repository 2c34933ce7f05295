#pragma once
// Dent repair on a car body with up to four dents, each one blend shape of the body's skinned
// mesh. While the pull control is held the slider rises and the current dent's weight falls by
// 14 per second, and that dent's pulling tool plays "pull"; at 100 the dent's event list fires
// and the slider starts again from 0. `index` picks the dent (0..3).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

#include <string_view>
#include <vector>

namespace tq {
class Animator;
class GameObject;
class Slider;
class TypeRegistry;
} // namespace tq

class Dent final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr float kSliderRate = 14.0f; ///< slider units per second of holding
  static constexpr float kWeightRate = 14.0f; ///< blend-shape weight per second of holding
  static constexpr float kComplete = 100.0f;  ///< slider value that finishes a dent
  static constexpr std::string_view kPullState = "pull";

  int index = 0;                                    ///< dent worked on, 0..3: blend shape and tool
  tq::Ref<tq::Slider> DentSlider;                   ///< repair progress
  bool IsIncreasing = false;                        ///< the pull control is held
  tq::Ref<tq::GameObject> EffectedBody;             ///< carries the skinned mesh with the dents
  std::vector<tq::Ref<tq::GameObject>> DentRemover; ///< one pulling tool per dent
  tq::EventList OnDentOneComplete;
  tq::EventList OnDentTwoComplete;
  tq::EventList OnDentThreeComplete;
  tq::EventList OnDentForthComplete;

  /// Pulls while `b` (the pull control held) and runs the completion test. The control, each frame.
  void RemoveDent(bool b);
  /// Selects dent `i`. Scene wiring, usually the previous dent's completion list.
  void Index_(int i);
  /// Fires the current dent's list and empties the slider once it has reached 100.
  void CompeletCheck();

  void Update() override;

private:
  tq::Animator* Tool() const;
};
