/*
 * Bumps the slider on its own object once when enabled and empties it when disabled.
 */
#include "game/tasks/MantianSpeed.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Slider.h"

void MantianSpeed::OnEnable() {
  // Runs once per enabling, not per frame; a 0.02 s frame asks for 6 more.
  if (auto* slider = GetGameObject().GetComponent<tq::Slider>())
    slider->SetValue(slider->Value() + tq::Time::DeltaTime() * kFillRate);
}

void MantianSpeed::OnDisable() {
  if (auto* slider = GetGameObject().GetComponent<tq::Slider>()) slider->SetValue(0.0f);
}

void MantianSpeed::Reflect(tq::TypeRegistry& r) { r.Register<MantianSpeed, tq::Behaviour>("MantianSpeed"); }
