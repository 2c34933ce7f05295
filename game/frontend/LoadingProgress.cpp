/*
 * Drives a scene load and shows its progress on an optional slider and label. Run polls the
 * operation once per frame and passes the raw progress through Fraction, and through Percent for
 * the text, so bar and label agree.
 */
#include "game/frontend/LoadingProgress.h"

#include "engine/core/Log.h"
#include "engine/io/SceneManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

float LoadingProgress::Fraction(float progress) {
  // NaN would pass through clamp unchanged and give lround no valid number to round.
  if (std::isnan(progress)) return 0.0f;
  return std::clamp(progress / kReadyProgress, 0.0f, 1.0f);
}

std::string LoadingProgress::Percent(float progress) {
  // At least two digits: a fraction of 0.05 gives "05%", 0.45 gives "45%" and 1 gives "100%".
  return fmt::format("{:02}%", std::lround(Fraction(progress) * 100.0f));
}

tq::Routine LoadingProgress::Run(std::string scene, tq::Ref<tq::Slider> slider, tq::Ref<tq::Text> label) {
  const auto operation = tq::SceneManager::LoadSceneAsync(scene);
  if (!operation) co_return; // not in the build; the engine logged it
  while (!operation->IsDone()) {
    const float progress = operation->Progress();
    if (slider) slider->SetValue(Fraction(progress));
    if (label) label->SetText(Percent(progress));
    co_await tq::NextFrame{};
  }
  if (operation->Failed()) {
    tq::Log::Warning("'{}' could not be built; staying on this screen", scene);
    co_return;
  }
  // The switch happens at the end of this frame: show the bar full meanwhile.
  if (slider) slider->SetValue(1.0f);
  // kReadyProgress divided by itself is 1, so this reads "100%".
  if (label) label->SetText(Percent(kReadyProgress));
}
