#pragma once
// The shipped scenes played in process. ShippedGameFixture runs them on the engine as the program
// does (physics, input, UI, headless at 60 frames a second); ShippedSceneFixture runs them on the
// bare test world of LevelFixture, stepped by hand. Both find and press the scenes' objects the
// same way.

#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/game/LevelFixture.h"
#include "tests/support/WorldFixture.h"

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace game_test {

/// Looks objects of the running scenes up by path from a root ("HUD/Hint/Text").
class SceneQueries {
protected:
  virtual ~SceneQueries() = default;
  virtual tq::World& SceneWorld() = 0;

  /// The shown object at `path`, or null.
  tq::GameObject* Find(std::string_view path);
  /// The object at `path` below a shown root, hidden ones included, or null.
  tq::GameObject* FindAny(std::string_view path);
  /// FindAny, throwing when there is none.
  tq::GameObject& Object(std::string_view path);
  template <typename T> T& Get(std::string_view path) {
    T* c = Object(path).GetComponent<T>();
    if (!c) throw std::runtime_error("no component on " + std::string(path));
    return *c;
  }
  bool Shown(std::string_view path);
  /// Fires the click of the shown button at `path` whether or not it takes presses just now, so a
  /// test reaches the guards the game's own handlers keep.
  void Click(std::string_view path);
};

class ShippedGameFixture : public ::testing::Test, protected SceneQueries {
protected:
  ShippedGameFixture();
  ~ShippedGameFixture() override;

  /// Makes the engine over the shipped content and `folder`, not yet running a scene.
  void CreateEngine(std::uint32_t seed);
  /// Runs the shipped scene `scene` now.
  void StartScene(const std::string& scene);
  void Start(const std::string& scene, std::uint32_t seed) {
    CreateEngine(seed);
    if (!HasFatalFailure()) StartScene(scene);
  }
  tq::World& SceneWorld() override { return engine->GetWorld(); }

  void Run(int frames) { engine->Run(frames); }
  void Seconds(float s) { Run(static_cast<int>(s * 60.0f) + 1); }
  /// Runs frames until `done` holds, at most `frames` of them; whether it holds.
  template <typename F> bool StepUntil(F done, int frames = 600) {
    engine->Run(frames, [&] { return done(); });
    return done();
  }
  /// The mouse moved to `p` (screen pixels) with its button down or up, for a frame.
  void PointerAt(glm::vec2 p, bool down);
  /// Presses and lets go at the centre of the UI element `path`, through the real input.
  void ClickOnScreen(const std::string& path);
  /// Taps the screen where the shown object's centre is drawn.
  void TapOn(const std::string& path);
  /// The term of the HUD's hint, "(hidden)" when it is not shown.
  std::string HintTerm();

  tq::test::TempFolder folder;
  std::unique_ptr<tq::Engine> engine;
};

class ShippedSceneFixture : public LevelFixture, protected SceneQueries {
protected:
  ShippedSceneFixture();
  ~ShippedSceneFixture() override;

  tq::World& SceneWorld() override { return world; }
  /// Runs the shipped scene `name` now; its start steps run on the next Step.
  void Open(std::string_view name);
  template <typename F> bool StepUntil(F done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) Step(1, kDt);
    return done();
  }

  static constexpr float kDt = 1.0f / 60.0f;
  inline static const std::filesystem::path kContent = std::filesystem::path(TORQWAY_SOURCE_DIR) / "content";
};

} // namespace game_test
