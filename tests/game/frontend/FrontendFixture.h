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
#include "tests/game/LevelFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace game_test {

class FrontendFixture : public LevelFixture {
protected:
  FrontendFixture() {
    tq::Screen::Set(1280, 720, 96.0f);
    tq::DataFolder::SetCurrent(folder.Path());
    tq::Resources::SetContentRoot(kContent);
    tq::Localization::Reset();
    EXPECT_TRUE(tq::Localization::LoadFolder(kContent / tq::Localization::kFolder));
    auto build = tq::BuildList::Load(kContent);
    EXPECT_TRUE(build) << build.ErrorMessage();
    scenes = std::make_unique<tq::SceneManager>(world, std::move(build.Value()));
    world.AddSystem(input, tq::SystemRank::Input);
    world.AddSystem(*scenes, tq::SystemRank::Scenes);
    tq::Application::SetUrlLauncher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  ~FrontendFixture() override {
    world.DestroyAll();
    world.RemoveSystem(input);
    tq::Application::SetUrlLauncher({});
    tq::DataFolder::SetCurrent({});
    tq::Resources::SetContentRoot("content");
  }

  /// Runs the shipped scene `name` now; its start steps run on the next Step.
  void Open(std::string_view name) { ASSERT_TRUE(scenes->RunNow(scenes->Build().IndexOf(name))) << name; }
  /// Opens `name` and steps its first frame.
  void Start(std::string_view name) {
    Open(name);
    Step(1, kDt);
  }
  tq::GameObject* FindAny(std::string_view path) {
    const auto slash = path.find('/');
    tq::GameObject* root = world.Find(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    tq::Transform* t = root->GetTransform().Find(path.substr(slash + 1));
    return t ? &t->GetGameObject() : nullptr;
  }
  tq::GameObject& Object(std::string_view path) {
    tq::GameObject* o = FindAny(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  template <typename T> T& Get(std::string_view path) {
    T* c = Object(path).GetComponent<T>();
    if (!c) throw std::runtime_error("no component on " + std::string(path));
    return *c;
  }
  bool Shown(std::string_view path) {
    tq::GameObject* o = FindAny(path);
    return o && o->ActiveInHierarchy();
  }
  /// Presses a shown button as the player would: nothing happens when it cannot be pressed.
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
    for (int i = 0; i < frames && !done(); ++i) Step(1, kDt);
    return done();
  }
  static int Pref(std::string_view key) { return tq::PlayerPrefs::GetInt(key, -999); }

  static constexpr float kDt = 1.0f / 60.0f;
  inline static const std::filesystem::path kContent = std::filesystem::path(TORQWAY_SOURCE_DIR) / "content";

  tq::InputSystem input;
  std::vector<std::string> opened; ///< links handed to the URL launcher
};

} // namespace game_test
