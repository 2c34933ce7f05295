/*
 * Drives the shipped scenes for tests, by looking objects up by path and by pressing them either
 * directly or through injected mouse input. Lookups go through SceneWorld, which each fixture
 * answers with its own world. With the engine fixture, CreateEngine must succeed before StartScene
 * or any pointer call, as these use the engine unchecked. The scene fixture instead points
 * process-wide settings at its own folders and puts them back when it ends.
 */
#include "tests/game/ShippedSceneFixtures.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/SystemRank.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/BuildList.h"
#include "engine/io/DataFolder.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneManager.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedLabel.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/GameTypes.h"
#include "tests/support/GameRuns.h"

namespace game_test {

tq::GameObject* SceneQueries::Find(std::string_view path) {
  tq::GameObject* o = SceneWorld().Find(path);
  return o && o->ActiveInHierarchy() ? o : nullptr;
}

// Splits at the first slash: "HUD/Hint/Text" looks up the root "HUD" in the world, then
// "Hint/Text" below its transform. That second step makes no check of the active state, which is
// how hidden children are found. A path without a slash names the root itself.
tq::GameObject* SceneQueries::FindAny(std::string_view path) {
  const auto slash = path.find('/');
  tq::GameObject* root = SceneWorld().Find(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  tq::Transform* t = root->GetTransform().Find(path.substr(slash + 1));
  return t ? &t->GetGameObject() : nullptr;
}

tq::GameObject& SceneQueries::Object(std::string_view path) {
  tq::GameObject* o = FindAny(path);
  if (!o) throw std::runtime_error("no object " + std::string(path));
  return *o;
}

bool SceneQueries::Shown(std::string_view path) { return Find(path) != nullptr; }

// The object must carry a Button, as the component is used unchecked. The assertion returns from
// this function alone; the calling test goes on unless it checks for a fatal failure.
void SceneQueries::Click(std::string_view path) {
  tq::GameObject* o = Find(path);
  ASSERT_NE(o, nullptr) << path << " is not shown";
  o->GetComponent<tq::Button>()->onClick.Invoke();
}

ShippedGameFixture::ShippedGameFixture() {
  // A function-local static runs its initialiser once per process, so the types are registered
  // once although the fixture is built anew for each test.
  static const bool registered = [] {
    tq::RegisterEngineTypes();
    RegisterGameTypes();
    return true;
  }();
  (void)registered;
  tq::Log::SetConsoleEnabled(false);
}

ShippedGameFixture::~ShippedGameFixture() {
  // The engine is null when CreateEngine was not called or failed.
  if (engine) engine->Shutdown();
  tq::Log::SetConsoleEnabled(true);
}

// On failure the assertion returns early and leaves `engine` null, which is why Start checks
// HasFatalFailure before it goes on to StartScene.
void ShippedGameFixture::CreateEngine(std::uint32_t seed) {
  tq::EngineSetup setup;
  setup.content = tq::test::ShippedContent();
  setup.dataFolder = folder.Path();
  setup.seed = seed;
  auto made = tq::Engine::Create(std::move(setup));
  ASSERT_TRUE(made) << made.ErrorMessage();
  engine = std::move(made.Value());
}

void ShippedGameFixture::StartScene(const std::string& scene) {
  ASSERT_TRUE(engine->Start(engine->Scenes().Build().IndexOf(scene))) << scene;
}

void ShippedGameFixture::PointerAt(glm::vec2 p, bool down) {
  engine->Input().InjectMouseMove(p);
  engine->Input().InjectMouseButton(0, down);
  Run(1);
}

// Press and release are separate PointerAt calls, each running a frame, so the UI sees the button
// down in one frame and up in the next.
void ShippedGameFixture::ClickOnScreen(const std::string& path) {
  const glm::vec2 p = Get<tq::RectTransform>(path).ScreenRect().Center();
  PointerAt(p, true);
  PointerAt(p, false);
}

void ShippedGameFixture::TapOn(const std::string& path) {
  tq::Camera* camera = tq::Camera::Main();
  ASSERT_NE(camera, nullptr);
  tq::GameObject* o = Find(path);
  ASSERT_NE(o, nullptr) << path;
  const glm::vec3 s = camera->WorldToScreenPoint(o->GetTransform().Position());
  // A point behind the camera can still project to plausible screen coordinates, so depth is
  // checked before x and y are used.
  ASSERT_GT(s.z, 0.0f) << path << " is behind the camera";
  PointerAt({s.x, s.y}, true);
  PointerAt({s.x, s.y}, false);
}

std::string ShippedGameFixture::HintTerm() {
  if (!Shown("HUD/Hint")) return "(hidden)";
  return Get<tq::LocalizedLabel>("HUD/Hint/Text").Term;
}

ShippedSceneFixture::ShippedSceneFixture() {
  tq::DataFolder::SetCurrent(folder.Path());
  tq::Resources::SetContentRoot(kContent); // the scenes place templates
  tq::Localization::Reset();
  EXPECT_TRUE(tq::Localization::LoadFolder(kContent / tq::Localization::kFolder));
  auto build = tq::BuildList::Load(kContent);
  EXPECT_TRUE(build) << build.ErrorMessage();
  scenes = std::make_unique<tq::SceneManager>(world, std::move(build.Value()));
  world.AddSystem(*scenes, tq::SystemRank::Scenes);
}

// Both settings outlive the fixture, so without this a later test would inherit a temporary folder
// that is gone.
ShippedSceneFixture::~ShippedSceneFixture() {
  tq::DataFolder::SetCurrent({});
  tq::Resources::SetContentRoot("content");
}

void ShippedSceneFixture::Open(std::string_view name) {
  ASSERT_TRUE(scenes->RunNow(scenes->Build().IndexOf(name))) << name;
}

} // namespace game_test
