#pragma once
// The shipped front-end scenes in a headless world: the committed content and language tables,
// a fresh data folder and preference store, an input system for keys, a 1280x720 screen, and
// helpers to load a scene, find and press its objects and step until something holds.

#include "engine/core/SystemRank.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/io/BuildList.h"
#include "engine/io/DataFolder.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Resources.h"
#include "engine/localization/Localization.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/game/ShippedSceneFixtures.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace game_test {

class FrontendFixture : public ShippedSceneFixture {
protected:
  FrontendFixture() {
    tq::Screen::Set(1280, 720, 96.0f);
    world.AddSystem(input, tq::SystemRank::Input);
    tq::Application::SetUrlLauncher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  ~FrontendFixture() override {
    world.DestroyAll();
    world.RemoveSystem(input);
    tq::Application::SetUrlLauncher({});
  }

  /// Opens `name` and steps its first frame.
  void Start(std::string_view name) {
    Open(name);
    Step(1, kDt);
  }
  /// Presses a shown button as the player would: unlike the level's Click, nothing happens when
  /// it cannot be pressed.
  void Click(std::string_view path) {
    ASSERT_TRUE(Shown(path)) << path << " is not shown";
    auto& button = Get<tq::Button>(path);
    if (button.IsInteractable()) button.onClick.Invoke();
  }
  /// Holds `key` down for one frame and lets it go in the next.
  void Press(tq::Key key) {
    input.InjectKey(key, true);
    Step(1, kDt);
    input.InjectKey(key, false);
    Step(1, kDt);
  }
  template <typename F> bool StepUntil(F done, int frames = 900) {
    return ShippedSceneFixture::StepUntil(done, frames);
  }
  static int Pref(std::string_view key) { return tq::PlayerPrefs::GetInt(key, -999); }

  tq::InputSystem input;
  std::vector<std::string> opened; ///< links handed to the URL launcher
};

} // namespace game_test
