/*
 * Runs the speed test from a held flag: each update moves the needle, and the needle's value
 * decides whether the hold gauge fills, which way the roller spins and whether the gear button is
 * taken away. A full gauge offers the button, and each press counts one gear and empties the
 * gauge. The roller is reached through WheelAccelration's shared instance, by setting its two
 * flags.
 */
#include "game/tasks/SpeedTesting.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/UIManager.h"
#include "game/tasks/WheelAccelration.h"

#include <fmt/format.h>

namespace {

void SetActive(tq::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

// Writes both flags together so that one request cancels the other; without a roller it does
// nothing.
void SpinRoller(bool up) {
  if (WheelAccelration* wheel = WheelAccelration::instance.Get()) {
    wheel->SpeedIncrement = up;
    wheel->SpeedDecrement = !up;
  }
}

} // namespace

void SpeedTesting::Start() { count = 0; }

void SpeedTesting::Update() { Acclerate(IsIncreasing); }

void SpeedTesting::Acclerate(bool b) {
  IsIncreasing = b;
  tq::Slider* needle = SpeedTestSlider.Get();
  tq::Slider* gauge = MaintaneSpeedSlider.Get();
  if (!needle || !gauge) return;
  const float dt = tq::Time::DeltaTime();
  needle->SetValue(needle->Value() + dt * (b ? kRise : kFall));
  const float speed = needle->Value();
  // Both ends count as inside. Filling from empty takes about 3.3 s (1 / 0.3) without a break,
  // since leaving the window empties the gauge.
  if (speed >= kWindowLow && speed <= kWindowHigh) {
    gauge->GetGameObject().SetActive(true);
    gauge->SetValue(gauge->Value() + dt * kHoldRate);
    SpinRoller(true);
  } else {
    gauge->GetGameObject().SetActive(false);
    gauge->SetValue(0.0f);
  }
  if (speed >= kDriving) {
    SpinRoller(true);
  } else {
    SpinRoller(false);
    if (tq::ParticleSystem* smoke = SmokeParticals.Get()) smoke->Play();
    SetActive(GearChange.Get(), false);
  }
  // The exact comparison relies on the slider stopping at 1 and not passing it.
  if (gauge->Value() == 1.0f) {
    IsMantainSpeed = true;
    SetActive(GearChange.Get(), true);
    gauge->GetGameObject().SetActive(false);
  }
}

void SpeedTesting::GearChangeBtn() {
  if (tq::Slider* gauge = MaintaneSpeedSlider.Get()) gauge->SetValue(0.0f);
  ++count;
  IsMantainSpeed = false;
  if (tq::Text* text = GearText.Get()) text->SetText(fmt::format("{} x", count));
  // Tested for equality, so a sixth press does not fire the list again.
  if (count == kGears) OnComplete.Invoke();
}

void SpeedTesting::GuideCheck() {
  const int value = tq::PlayerPrefs::GetInt(kGuideKey);
  UIManager* ui = UIManager::Instance();
  if (ui) {
    SetActive(ui->SpeedGuide.Get(), value == 0);
    SetActive(ui->SpeedTestPanel.Get(), value != 0);
  } else {
    tq::Log::Error("SpeedTesting on '{}': the scene has no UIManager for the speed guide", GetGameObject().Name());
  }
  tq::Log::Info("{}", value);
}

void SpeedTesting::Reflect(tq::TypeRegistry& r) {
  r.Register<SpeedTesting, tq::Behaviour>("SpeedTesting")
      .Field("SpeedTestSlider", &SpeedTesting::SpeedTestSlider)
      .Field("MaintaneSpeedSlider", &SpeedTesting::MaintaneSpeedSlider)
      .Field("GearChange", &SpeedTesting::GearChange)
      .Field("GearText", &SpeedTesting::GearText)
      .Field("IsIncreasing", &SpeedTesting::IsIncreasing)
      .Field("IsMantainSpeed", &SpeedTesting::IsMantainSpeed)
      .Field("SmokeParticals", &SpeedTesting::SmokeParticals)
      .Field("OnComplete", &SpeedTesting::OnComplete)
      .Op("Acclerate", &SpeedTesting::Acclerate)
      .Op("GuideCheck", &SpeedTesting::GuideCheck)
      .Op("GearChangeBtn", &SpeedTesting::GearChangeBtn);
}
