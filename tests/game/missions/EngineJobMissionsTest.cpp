// The engine-bay missions (oil change, spark plugs, the full service) in the shipped Garage: the
// built program's automatic player finishes each one on its own from a data folder that stands at
// it, and, played in process, a part only answers a tap once its step has been reached.

#include "engine/app/App.h"
#include "engine/app/Engine.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/SceneManager.h"
#include "engine/localization/LocalizedLabel.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/OutlineEffect.h"
#include "engine/ui/RectTransform.h"
#include "game/GameTypes.h"
#include "game/missions/ButtonEventsAssign.h"
#include "game/tasks/ChangeOil.h"
#include "game/tasks/ChangeSparkPlug.h"
#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace game_test {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(TORQWAY_SOURCE_DIR) / "content";
constexpr int kStartCoins = 700;

void WritePrefs(const fs::path& folder, int mission) {
  const nlohmann::json prefs = {
      {"format", "torqway-preferences"},
      {"version", 1},
      {"values",
       {{"Activity", {{"int", mission}}}, {"Unlock_level", {{"int", mission}}}, {"coins", {{"int", kStartCoins}}}}}};
  std::ofstream(folder / "prefs.json") << prefs.dump();
}

int PrefInt(const fs::path& folder, const std::string& key) {
  const auto prefs = nlohmann::json::parse(tq::test::Slurp(folder / "prefs.json"), nullptr, false);
  if (prefs.is_discarded() || !prefs["values"].contains(key)) return -1;
  return prefs["values"][key]["int"].get<int>();
}

struct MissionCase {
  int index;
  const char* name;
  int cash;
};

class EngineMissionRun : public ::testing::TestWithParam<MissionCase> {};

TEST_P(EngineMissionRun, TheAutomaticPlayerFinishesItAndIsPaidAndTheNextMissionOpens) {
  const MissionCase mission = GetParam();
  tq::test::TempFolder content, data, scratch;
  fs::copy(kContent, content.Path(), fs::copy_options::recursive);
  // The shipped playthrough, cut down to this mission's stage.
  const fs::path planFile = content.Path() / "autoplay" / "Playthrough.json";
  auto plan = nlohmann::json::parse(tq::test::Slurp(planFile));
  plan["stages"] = {std::string(mission.name) + ".json"};
  std::ofstream(planFile) << plan.dump();
  WritePrefs(data.Path(), mission.index);

  const tq::test::Finished run =
      tq::test::RunProgram({TORQWAY_BINARY, "--headless", "--autoplay", "--scene", "Garage", "--seed", "7", "--content",
                            content.Path().string(), "--data-dir", data.Path().string()},
                           scratch.Path());
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  const std::string stage = fmt::format("autoplay: mission {} ({})", mission.index, mission.name);
  EXPECT_NE(run.output.find(stage + ": complete\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(": failed"), std::string::npos) << run.output;
  const int coins = kStartCoins + mission.cash;
  EXPECT_NE(run.output.find(fmt::format("autoplay: summary: missions completed 1, coins {}, ", coins)),
            std::string::npos)
      << run.output;
  EXPECT_EQ(PrefInt(data.Path(), "coins"), coins);
  EXPECT_EQ(PrefInt(data.Path(), "Unlock_level"), mission.index + 1);
  const int next = PrefInt(data.Path(), "Activity");
  if (mission.index < 9) {
    EXPECT_EQ(next, mission.index + 1);
  } else { // after the last mission play goes on with an earlier one, never the first
    EXPECT_GE(next, 1);
    EXPECT_LT(next, 9);
  }
}

INSTANTIATE_TEST_SUITE_P(Missions, EngineMissionRun,
                         ::testing::Values(MissionCase{1, "OilChange", 150}, MissionCase{2, "SparkPlugs", 150},
                                           MissionCase{9, "FullService", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Garage at one mission, played in process frame by frame with the real input.
class EngineMissionSteps : public ::testing::Test {
protected:
  void Start(int mission) {
    tq::Log::SetConsoleEnabled(false);
    tq::RegisterEngineTypes();
    static const bool registered = (RegisterGameTypes(), true);
    (void)registered;
    WritePrefs(folder.Path(), mission);
    tq::EngineSetup setup;
    setup.content = kContent;
    setup.dataFolder = folder.Path();
    setup.seed = 3;
    auto created = tq::Engine::Create(setup);
    ASSERT_TRUE(created) << created.ErrorMessage();
    engine = std::move(created.Value());
    ASSERT_TRUE(engine->Start(engine->Scenes().Build().IndexOf("Garage")));
    Seconds(1.5f); // the mission's steps wake up
  }
  ~EngineMissionSteps() override {
    if (engine) engine->Shutdown();
    tq::Log::SetConsoleEnabled(true);
  }

  void Seconds(float s) { engine->Run(static_cast<int>(s * 60.0f) + 1); }
  tq::GameObject* Find(const std::string& path) { return engine->GetWorld().Find(path); }
  void PointerAt(glm::vec2 p, bool down) {
    engine->Input().InjectMouseMove(p);
    engine->Input().InjectMouseButton(0, down);
    engine->Run(1);
  }
  void TapOn(const std::string& path) {
    tq::Camera* camera = tq::Camera::Main();
    ASSERT_NE(camera, nullptr);
    tq::GameObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    const glm::vec3 s = camera->WorldToScreenPoint(o->GetTransform().Position());
    ASSERT_GT(s.z, 0.0f) << path << " is behind the camera";
    PointerAt({s.x, s.y}, true);
    PointerAt({s.x, s.y}, false);
  }
  /// What a player does at the marker: the action button it offers, pressed.
  void PressMarkerButton(const std::string& steps) {
    tq::GameObject* marker = Find(steps + "/Bonnet");
    ASSERT_NE(marker, nullptr);
    marker->GetComponent<ButtonEventsAssign>()->AssignEvents();
    tq::GameObject* button = Find("HUD/Controls/ActionButton");
    ASSERT_NE(button, nullptr);
    const glm::vec2 p = button->GetComponent<tq::RectTransform>()->ScreenRect().Center();
    PointerAt(p, true);
    PointerAt(p, false);
  }
  std::string Hint() {
    tq::GameObject* text = Find("HUD/Hint/Text");
    return text ? text->GetComponent<tq::LocalizedLabel>()->Term : "";
  }

  tq::test::TempFolder folder;
  std::unique_ptr<tq::Engine> engine;
};

TEST_F(EngineMissionSteps, OilChangeTheCapAndBottleWaitForTheirStepsThenTheOilGoesIn) {
  Start(1);
  EXPECT_EQ(Hint(), "Hint_OpenBonnet");
  ChangeOil* oil = Find("WorkshopJobs/OilJob")->GetComponent<ChangeOil>();
  // Through the closed bonnet, and with the cap still on, neither part takes a tap.
  TapOn("CustomerCar/Body/EngineBay/Cap");
  TapOn("WorkshopJobs/Bottle/Jug");
  Seconds(3.5f);
  EXPECT_FALSE(oil->CapRemovedBool);
  EXPECT_FALSE(oil->OildChangedBool);
  EXPECT_EQ(Hint(), "Hint_OpenBonnet");

  PressMarkerButton("Activities/OilChange/Steps");
  Seconds(2.5f);
  EXPECT_EQ(Hint(), "Hint_OilCap");
  TapOn("WorkshopJobs/Bottle/Jug"); // still too early: the cap is on
  Seconds(0.5f);
  EXPECT_FALSE(oil->OildChangedBool);
  TapOn("CustomerCar/Body/EngineBay/Cap");
  Seconds(1.5f);
  EXPECT_TRUE(oil->CapRemovedBool);
  EXPECT_EQ(Hint(), "Hint_OilPour");
  TapOn("WorkshopJobs/Bottle/Jug");
  Seconds(3.5f);
  EXPECT_TRUE(oil->OildChangedBool);
  EXPECT_EQ(Hint(), "Hint_OilCapBack");
  // The pour fires the cap-off event again: the pouring step it once woke is not set up anew, so
  // the bottle stays dark and cannot be poured twice, and the last step waits for the cap.
  tq::GameObject* bottle = Find("WorkshopJobs/Bottle");
  EXPECT_FALSE(bottle->GetComponent<tq::OutlineEffect>()->Enabled());
  EXPECT_FALSE(bottle->GetComponent<tq::BoxCollider>()->Enabled());
  EXPECT_EQ(Find("Activities/OilChange/Steps/Close"), nullptr);
}

TEST_F(EngineMissionSteps, SparkPlugsTheSecondPlugWaitsForTheFirstAndBothComeOutInTurn) {
  Start(2);
  ChangeSparkPlug* plugs = Find("WorkshopJobs/PlugJob")->GetComponent<ChangeSparkPlug>();
  TapOn("CustomerCar/Body/EngineBay/Spark1");
  Seconds(2.0f);
  EXPECT_EQ(plugs->count, 0) << "a plug under the closed bonnet took a tap";

  PressMarkerButton("Activities/SparkPlugs/Steps");
  Seconds(2.5f);
  EXPECT_EQ(Hint(), "Hint_PlugOne");
  TapOn("CustomerCar/Body/EngineBay/Spark1");
  Seconds(1.5f);
  EXPECT_EQ(plugs->count, 0) << "the second plug came out before the first";
  TapOn("CustomerCar/Body/EngineBay/Spark");
  Seconds(1.5f);
  EXPECT_EQ(Hint(), "Hint_PlugTwo");
  TapOn("CustomerCar/Body/EngineBay/Spark1");
  Seconds(1.5f);
  EXPECT_EQ(plugs->count, 0); // both out: BothRemoved has fired and reset the count
  EXPECT_EQ(Hint(), "Hint_PlugsFit");
  EXPECT_NE(Find("Activities/SparkPlugs/Steps/Fit"), nullptr);
}

} // namespace
} // namespace game_test
