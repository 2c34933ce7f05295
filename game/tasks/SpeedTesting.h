#pragma once
// The speed test on the rolling road. Holding the accelerator raises the needle (0.4 per
// second, falling 0.3 per second when released); between 0.4 and 0.6 the hold gauge fills by 0.3
// per second, and once it is exactly full the gear change is offered. Five gear changes pass the
// test. Below 0.2 the roller spins down, the exhaust smokes and the gear button goes away.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

#include <string_view>

namespace tq {
class GameObject;
class ParticleSystem;
class Slider;
class Text;
class TypeRegistry;
} // namespace tq

class SpeedTesting final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr float kRise = 0.4f;  ///< needle per second, accelerator held
  static constexpr float kFall = -0.3f; ///< needle per second, released
  static constexpr float kWindowLow = 0.4f;
  static constexpr float kWindowHigh = 0.6f;
  static constexpr float kDriving = 0.2f;  ///< below it the roller spins down and smokes
  static constexpr float kHoldRate = 0.3f; ///< hold gauge per second inside the window
  static constexpr int kGears = 5;         ///< gear changes that pass the test
  static constexpr std::string_view kGuideKey = "speed";

  tq::Ref<tq::Slider> SpeedTestSlider;     ///< the needle, 0..1
  tq::Ref<tq::Slider> MaintaneSpeedSlider; ///< the hold gauge; full at exactly 1
  tq::Ref<tq::GameObject> GearChange;      ///< the gear-change button
  tq::Ref<tq::Text> GearText;              ///< gear counter, "3 x"
  bool IsIncreasing = false;               ///< accelerator held
  bool IsMantainSpeed = false;             ///< gauge full, gear change offered
  tq::Ref<tq::ParticleSystem> SmokeParticals;
  tq::EventList OnComplete; ///< the fifth gear change

  /// Accelerator held (true) or released (false); the needle, gauge and roller follow. The
  /// accelerator control, and each frame with IsIncreasing.
  void Acclerate(bool b);
  /// Shows the guide until "speed" has been written, the test panel after. Scene wiring.
  void GuideCheck();
  /// Counts a gear change and empties the gauge. The gear-change button.
  void GearChangeBtn();

  /// Gear changes made.
  int GearCount() const { return count; }

  void Start() override;
  void Update() override;

private:
  int count = 0;
};
