/*
 * Builds a small level in code for tests that don't need the shipped scene. The Add calls fill a
 * pending scene with a hub, a HUD and missions, and RunLevel then hands that scene to the world,
 * so they have to come first. Preferences, languages and the time scale are shared by the whole
 * process, so the constructor and destructor set them up and put them back around each test. Tests
 * that load scenes also call UseBuild, which writes a throwaway build to the temporary folder.
 */
#include "tests/game/LevelFixture.h"

#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/io/BuildList.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/core/UIManager.h"
#include "game/missions/Activity.h"
#include "game/missions/ActivityManager.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace game_test {

// The prefs path is made from folder, so folder has to be declared before prefs. Types are
// registered through a static because a fixture is constructed for each test, while registration
// should run once per process.
LevelFixture::LevelFixture() : prefs(folder.Path() / "prefs.json") {
  static const bool registered = [] {
    tq::RegisterEngineTypes();
    RegisterGameTypes();
    return true;
  }();
  (void)registered;
  tq::PlayerPrefs::SetStore(&prefs);
  tq::Localization::Reset();
  // Only missions 0 and 1 of AddMissions have a brief here; from Mission2 on the key has no
  // translation.
  tq::Localization::AddLanguage(
      {"en", "English", false, {{"Brief_0", "Change the front tyre"}, {"Brief_1", "Top up the oil"}}});
  m_scene = std::make_unique<tq::Scene>("Garage", 0);
}

// Objects go first, while the scene manager and the preference store they may use still exist. The
// manager is then taken out of the world, and the store unset, before the members behind them are
// destroyed.
LevelFixture::~LevelFixture() {
  world.DestroyAll();
  if (scenes) world.RemoveSystem(*scenes);
  tq::Localization::Reset();
  tq::PlayerPrefs::SetStore(nullptr);
  tq::Time::SetTimeScale(1.0f);
}

// Replacing a scene that has not been run destroys its objects, so pointers from earlier Add calls
// no longer hold.
tq::Scene& LevelFixture::NewScene(std::string name) {
  m_scene = std::make_unique<tq::Scene>(std::move(name), 0);
  return *m_scene;
}

// The move leaves m_scene null, so another Add call needs NewScene first.
void LevelFixture::RunLevel() { world.RunScene(std::move(m_scene)); }

GameManager& LevelFixture::AddHub() {
  player = &m_scene->CreateObject("Player");
  auto& hub = m_scene->CreateObject("GameManager").AddComponent<GameManager>();
  hub.Player = player;
  return hub;
}

Hud& LevelFixture::AddHud() {
  tq::GameObject& root = m_scene->CreateObject("HUD");
  auto panel = [&](const char* name) {
    tq::GameObject& p = tq::Scene::CreateChild(root, name);
    // Panels start hidden, so one found active must have been opened by the code under test.
    p.SetActive(false);
    return &p;
  };
  auto text = [](tq::GameObject& parent, const char* name) {
    return &tq::Scene::CreateChild(parent, name).AddComponent<tq::Text>();
  };
  tq::GameObject& controls = tq::Scene::CreateChild(root, "Controls");
  hud.controls = &controls.AddComponent<tq::CanvasGroup>();
  hud.action = &tq::Scene::CreateChild(controls, "ActionButton").AddComponent<tq::Button>();
  hud.brief = panel("BriefPanel");
  hud.briefText = text(*hud.brief, "BriefText");
  hud.complete = panel("CompletePanel");
  hud.reward = text(*hud.complete, "RewardText");
  hud.failed = panel("FailedPanel");
  hud.loading = panel("Loading");
  hud.slider = &tq::Scene::CreateChild(*hud.loading, "Slider").AddComponent<tq::Slider>();
  hud.loadingText = text(*hud.loading, "Percent");

  UIManager& ui = root.AddComponent<UIManager>();
  ui.ControlsGroup = hud.controls;
  ui.ActionButton = hud.action;
  ui.MissionBriefPanel = hud.brief;
  ui.MissionBriefText = hud.briefText;
  ui.MissionCompletePanel = hud.complete;
  ui.MissionRewardTxt = hud.reward;
  ui.MissionFailedPanel = hud.failed;
  ui.Loading = hud.loading;
  ui.LoadingSlider = hud.slider;
  ui.LoadingText = hud.loadingText;
  hud.ui = &ui;
  return hud;
}

ActivityManager& LevelFixture::AddMissions(int count, float startDelay) {
  activities = &m_scene->CreateObject("Activities");
  for (int i = 0; i < count; ++i) {
    tq::GameObject& mission = tq::Scene::CreateChild(*activities, "Mission" + std::to_string(i));
    auto& a = mission.AddComponent<Activity>();
    a.LevelDiscription = "Brief_" + std::to_string(i);
    // Rewards differ by mission, 100, 110, 120 and so on, so an amount tells which mission paid
    // it.
    a.Cash = 100 + 10 * i;
    a.OnInitDelayTimer = startDelay;
    mission.SetActive(false);
  }
  auto& manager = m_scene->CreateObject("ActivityManager").AddComponent<ActivityManager>();
  manager.Activities = activities;
  return manager;
}

tq::GameObject& LevelFixture::MissionObject(int index) const {
  // A negative index turns into a huge one in the cast, so at() rejects it like any other index
  // out of range.
  return *activities->Children().at(static_cast<size_t>(index));
}

Activity& LevelFixture::MissionAt(int index) const { return *MissionObject(index).GetComponent<Activity>(); }

int LevelFixture::ActiveMissionCount() const {
  int n = 0;
  for (const auto& child : activities->Children()) n += child->ActiveSelf() ? 1 : 0;
  return n;
}

void LevelFixture::UseBuild(const std::vector<std::string>& sceneNames) {
  const auto root = folder.Path() / "content";
  std::filesystem::create_directories(root / "scenes");
  nlohmann::json list = nlohmann::json::array();
  for (const auto& name : sceneNames) {
    list.push_back(name);
    // Each scene holds one object named after it, such as MenuMarker for Menu, which shows a test
    // what was loaded. The temporary stream closes at the end of the statement, so the file is
    // complete before the build is read.
    std::ofstream(root / "scenes" / (name + ".json"))
        << nlohmann::json{{"name", name}, {"objects", {{{"name", name + "Marker"}}}}}.dump();
  }
  std::ofstream(root / "build.json") << nlohmann::json{{"scenes", list}}.dump();
  auto build = tq::BuildList::Load(root);
  ASSERT_TRUE(build) << build.ErrorMessage();
  scenes = std::make_unique<tq::SceneManager>(world, std::move(build.Value()));
  world.AddSystem(*scenes, tq::SystemRank::Scenes);
}

// The whole line must match. To find a repeat, pass the last index plus one: with matches at 4 and
// 9, from = 5 gives 9, and a further search from 10 gives -1.
int LevelFixture::LogIndexOf(std::string_view text, int from) const {
  const auto& lines = log.Lines();
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < lines.size(); ++i)
    if (lines[i].text == text) return static_cast<int>(i);
  return -1;
}

} // namespace game_test
