#pragma once
// A headless level for the game's tests: the game and engine types registered, a fresh
// preference store, an English language table, and a level scene built in code with the hub,
// the HUD and a row of missions.

#include "engine/core/GameObject.h"
#include "engine/io/PreferenceStore.h"
#include "engine/io/SceneManager.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace tq {
class Button;
class CanvasGroup;
class Slider;
class Text;
} // namespace tq

class Activity;
class ActivityManager;
class Fading;
class GameManager;
class UIManager;

namespace game_test {

/// The HUD objects of a built level.
struct Hud {
  UIManager* ui = nullptr;
  tq::CanvasGroup* controls = nullptr;
  tq::Button* action = nullptr;
  tq::GameObject* brief = nullptr;
  tq::Text* briefText = nullptr;
  tq::GameObject* complete = nullptr;
  tq::Text* reward = nullptr;
  tq::GameObject* failed = nullptr;
  tq::GameObject* loading = nullptr;
  tq::Slider* slider = nullptr;
  tq::Text* loadingText = nullptr;
};

class LevelFixture : public tq::test::WorldFixture {
protected:
  LevelFixture();
  ~LevelFixture() override;

  /// A scene that is not running yet; RunLevel starts it.
  tq::Scene& NewScene(std::string name = "Garage");
  /// Adds a root object carrying a T to the scene being built.
  template <typename T> T& NewSceneObject(const std::string& name) {
    return m_scene->CreateObject(name).template AddComponent<T>();
  }
  /// Starts the scene built so far (creation and enable steps now, start steps on the next Step).
  void RunLevel();

  /// Adds the hub as a root of the new scene, with a "Player" root it refers to.
  GameManager& AddHub();
  /// Adds a HUD root with every panel (hidden) and widget UIManager refers to.
  Hud& AddHud();
  /// Adds "Activities" with `count` missions named Mission0.. (inactive), terms Brief_<i>, Cash
  /// 100 + 10 i, and an ActivityManager root referring to them.
  ActivityManager& AddMissions(int count, float startDelay = 0.0f);
  Activity& MissionAt(int index) const;
  tq::GameObject& MissionObject(int index) const;
  /// Number of missions whose object is active.
  int ActiveMissionCount() const;

  /// A temporary content folder with build.json listing `scenes` (each a one-object scene file)
  /// and a SceneManager over it, added to the world.
  void UseBuild(const std::vector<std::string>& scenes);
  /// Name of the running scene.
  std::string RunningSceneName() { return world.ActiveScene().Name(); }
  /// Number of log lines equal to `text`.
  int LogCount(std::string_view text) const { return log.Count(text); }
  /// Position of the first log line equal to `text` at or after `from`, or -1.
  int LogIndexOf(std::string_view text, int from = 0) const;

  tq::test::TempFolder folder;
  tq::PreferenceStore prefs;
  Hud hud;
  tq::GameObject* player = nullptr;
  tq::GameObject* activities = nullptr;
  std::unique_ptr<tq::SceneManager> scenes;

private:
  std::unique_ptr<tq::Scene> m_scene;
};

} // namespace game_test
