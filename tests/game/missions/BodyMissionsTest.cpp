// The level scene's two body-repair missions played through their own steps: in process (the
// marked spot offers the action button, taking it puts the puller in the player's hands under a
// close-up, each dent's completion hands the tool on to the next dent, the last one pays), and
// end to end by the built program's automatic player from a data folder stopped at the mission.

#include "engine/app/App.h"
#include "engine/app/Engine.h"
#include "engine/app/PlayerView.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/SceneManager.h"
#include "engine/localization/LocalizedLabel.h"
#include "engine/render/OutlineEffect.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/tasks/Dent.h"
#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace game_test {
namespace {

const std::filesystem::path kContent = std::filesystem::path(TORQWAY_SOURCE_DIR) / "content";

struct BodyJob {
  int mission;
  std::string name;
  std::string panel;        // the hold control, slider and dent marks
  std::string tool;         // the pullers, one per dent: <tool>0..3
  std::string body;         // the panel whose blend shapes are the dents
  std::array<int, 4> order; // the dents in the order the job takes them
  int cash;
  std::string hints; // the mission's hint terms: Hint_<hints>Walk, ...Take, ...Next, ...Done
};

const BodyJob kJobs[] = {
    {3, "DentRepair", "JobPanels/DentPanel", "DentPuller", "CustomerCar/Body/DoorPanel", {0, 1, 2, 3}, 200, "Dent"},
    // The hail dents go down the right side of the bonnet first, then the left.
    {8, "BodyShop", "JobPanels/HailPanel", "HailPuller", "CustomerCar/Body/Bonnet", {1, 3, 0, 2}, 300, "Hail"},
};

void PrintTo(const BodyJob& job, std::ostream* os) { *os << job.name; }

// The shipped game run as the program runs it (physics, input, UI), headless at 60 frames a
// second, from a data folder stopped at the mission.
class BodyMissionsTest : public ::testing::TestWithParam<BodyJob> {
protected:
  BodyMissionsTest() {
    static const bool registered = [] {
      tq::RegisterEngineTypes();
      RegisterGameTypes();
      return true;
    }();
    (void)registered;
    tq::Log::SetConsoleEnabled(false);
  }
  ~BodyMissionsTest() override { tq::Log::SetConsoleEnabled(true); }

  const BodyJob& job() const { return GetParam(); }
  std::string Steps() const { return "Activities/" + job().name + "/Steps"; }
  std::string Tool(int dent) const { return job().tool + std::to_string(dent); }

  void StartMission() {
    const nlohmann::json values = {
        {"Activity", {{"int", job().mission}}}, {"Unlock_level", {{"int", job().mission}}}, {"coins", {{"int", 1000}}}};
    std::ofstream(folder.Path() / "prefs.json")
        << nlohmann::json{{"format", "torqway-preferences"}, {"version", 1}, {"values", values}}.dump();
    tq::EngineSetup setup;
    setup.content = kContent;
    setup.dataFolder = folder.Path();
    setup.seed = 1;
    auto made = tq::Engine::Create(std::move(setup));
    ASSERT_TRUE(made) << made.ErrorMessage();
    engine = std::move(made.Value());
    ASSERT_TRUE(engine->Start(engine->Scenes().Build().IndexOf("Garage")));
    ASSERT_TRUE(StepUntil([&] { return Shown(Steps()); })) << "the mission's start enables its steps";
    Click("HUD/BriefPanel/Close"); // read the brief
  }

  // Walks in on the marked spot (placed there) and takes the action button it offers.
  void TakeThePuller() {
    Object("Player").GetTransform().SetPosition(Object(Steps() + "/Spot").GetTransform().Position());
    ASSERT_TRUE(StepUntil([&] { return Shown("HUD/Controls/ActionButton"); }, 60)) << "the spot offers the action";
    EXPECT_EQ(HintTerm(), "Hint_" + job().hints + "Take");
    Click("HUD/Controls/ActionButton");
    engine->Run(60); // the pin to the first dent's spot and the close-up blend
  }

  tq::World& world() { return engine->GetWorld(); }
  tq::GameObject* FindAny(std::string_view path) {
    const auto slash = path.find('/');
    tq::GameObject* root = world().Find(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    tq::Transform* t = root->GetTransform().Find(path.substr(slash + 1));
    return t ? &t->GetGameObject() : nullptr;
  }
  tq::GameObject& Object(std::string_view path) {
    tq::GameObject* o = FindAny(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  bool Shown(std::string_view path) {
    tq::GameObject* o = world().Find(path);
    return o && o->ActiveInHierarchy();
  }
  void Click(std::string_view path) {
    tq::GameObject* o = world().Find(path);
    ASSERT_NE(o, nullptr) << path << " is not shown";
    o->GetComponent<tq::Button>()->onClick.Invoke();
  }
  template <typename F> bool StepUntil(F done, int frames = 600) {
    engine->Run(frames, [&] { return done(); });
    return done();
  }
  std::string HintTerm() {
    if (!Shown("HUD/Hint")) return "(hidden)";
    return Object("HUD/Hint/Text").GetComponent<tq::LocalizedLabel>()->Term;
  }
  tq::FullBodyBipedIK& Hands() { return *Object("Player").GetComponentInChildren<tq::FullBodyBipedIK>(true); }
  Dent& Job() { return *Object(job().panel).GetComponent<Dent>(); }
  tq::Button& PullButton() { return *Object(job().panel + "/PullButton").GetComponent<tq::Button>(); }
  float DentDepth(int dent) {
    return Object(job().body).GetComponent<tq::SkinnedMeshRenderer>()->GetBlendShapeWeight(dent);
  }
  // The tools on the panel whose outline is on.
  std::vector<int> Outlined() {
    std::vector<int> on;
    for (int i = 0; i < 4; ++i)
      if (Shown(Tool(i)) && Object(Tool(i)).GetComponent<tq::OutlineEffect>()->Enabled()) on.push_back(i);
    return on;
  }
  // Both hands on the puller at `dent`, the player pulling on the spot beside it.
  void ExpectHandsOn(int dent) {
    SCOPED_TRACE("dent " + std::to_string(dent));
    tq::FullBodyBipedIK& hands = Hands();
    EXPECT_EQ(hands.rightHandEffector.target.Get(), &Object(Tool(dent) + "/Handle").GetTransform());
    EXPECT_EQ(hands.leftHandEffector.target.Get(), &Object(Tool(dent) + "/Slide/Grip").GetTransform());
    EXPECT_EQ(hands.rightHandEffector.positionWeight, 1.0f);
    EXPECT_EQ(hands.leftHandEffector.positionWeight, 1.0f);
    EXPECT_EQ(Outlined(), std::vector<int>{dent}) << "only the tool being worked is outlined";
    EXPECT_EQ(Job().index, dent);
  }

  tq::test::TempFolder folder;
  std::unique_ptr<tq::Engine> engine;
};

TEST_P(BodyMissionsTest, TheStartMarksTheSpotAndTheFirstToolAndTakingTheActionStartsThePull) {
  StartMission();
  EXPECT_EQ(HintTerm(), "Hint_" + job().hints + "Walk");
  EXPECT_TRUE(Shown(Steps() + "/Spot")) << "the marker ring";
  EXPECT_FALSE(Shown("HUD/Controls/ActionButton")) << "nothing to act on before the spot";
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Shown(Tool(i))) << "the pullers sit on the dents";
  EXPECT_EQ(Outlined(), std::vector<int>{job().order[0]});
  EXPECT_FALSE(Shown(job().panel));

  TakeThePuller();
  EXPECT_EQ(HintTerm(), "Hint_PullHold");
  EXPECT_FALSE(Shown(Steps() + "/Spot"));
  EXPECT_TRUE(Shown(job().panel)) << "the hold control and the slider";
  EXPECT_TRUE(Shown(Steps() + "/CloseUp/Lens")) << "the close-up on the panel";
  ExpectHandsOn(job().order[0]);
  const glm::vec3 at = Object("Player").GetTransform().Position();
  const glm::vec3 spot = Object(Steps() + "/Pull" + std::to_string(job().order[0])).GetTransform().Position();
  EXPECT_LT(glm::length(at - spot), 0.1f) << "the player stands at the first dent";
}

TEST_P(BodyMissionsTest, TheCloseUpShowsEveryToolOnScreenClearOfTheControls) {
  StartMission();
  TakeThePuller();
  engine->Run(120); // the blend has settled
  auto* ui = world().TryGet<tq::UiSystem>();
  ASSERT_NE(ui, nullptr);
  ui->Layout(world());
  for (int i = 0; i < 4; ++i)
    for (const std::string part : {"", "/Handle"}) {
      const tq::PlayerView::Projection seen = tq::PlayerView::Project(Object(Tool(i) + part));
      ASSERT_TRUE(seen.point) << Tool(i) << part << " " << seen.refusal;
      const tq::GameObject* cover = ui->Raycast(*seen.point);
      EXPECT_EQ(cover, nullptr) << Tool(i) << part << " is under " << (cover ? cover->Name() : "");
    }
}

TEST_P(BodyMissionsTest, EachDentHandsTheToolOnToTheNextAndTheLastPaysTheReward) {
  StartMission();
  TakeThePuller();
  PullButton().onPress.Invoke();
  for (int s = 0; s < 4; ++s) {
    const int dent = job().order[s];
    SCOPED_TRACE("step " + std::to_string(s));
    ASSERT_TRUE(StepUntil([&] { return Shown(job().panel + "/Marks/Slot" + std::to_string(s) + "/Done"); }, 8 * 60))
        << "the dent's mark lights up once the bar is full";
    EXPECT_LE(DentDepth(dent), 1.0f) << "the dent is out";
    for (int later = s + 1; later < 4; ++later) EXPECT_EQ(DentDepth(job().order[later]), 100.0f);
    if (s < 3) {
      EXPECT_FALSE(Shown(Tool(dent))) << "the finished puller comes off, so the smooth panel shows";
      for (int later = s + 1; later < 4; ++later) EXPECT_TRUE(Shown(Tool(job().order[later])));
      ExpectHandsOn(job().order[s + 1]);
      EXPECT_EQ(HintTerm(), "Hint_" + job().hints + "Next");
    }
  }
  PullButton().onRelease.Invoke();
  EXPECT_EQ(HintTerm(), "Hint_" + job().hints + "Done");
  EXPECT_EQ(Outlined(), std::vector<int>{});
  EXPECT_EQ(Hands().rightHandEffector.positionWeight, 0.0f) << "the tool is let go";

  ASSERT_TRUE(StepUntil([&] { return Shown("HUD/CompletePanel"); }, 4 * 60));
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 1000 + job().cash);
  EXPECT_FALSE(Shown(job().panel));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Shown(Tool(i))) << "the pullers are put away";
  EXPECT_FALSE(Shown(Steps() + "/CloseUp/Lens")) << "back to the orbit camera";
}

class BodyMissionsAutoplayTest : public ::testing::TestWithParam<BodyJob> {
protected:
  // The shipped content with a playthrough of this one mission's shipped stage.
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::copy(kContent, content.Path(), fs::copy_options::recursive);
    const fs::path plan = content.Path() / "autoplay" / "Playthrough.json";
    nlohmann::json playthrough = nlohmann::json::parse(tq::test::Slurp(plan));
    playthrough["stages"] = {GetParam().name + ".json"};
    std::ofstream(plan) << playthrough.dump();
  }
  void StoreProgress(int mission, int unlocked, int coins) {
    nlohmann::json values = {
        {"Activity", {{"int", mission}}}, {"Unlock_level", {{"int", unlocked}}}, {"coins", {{"int", coins}}}};
    std::ofstream(data.Path() / "prefs.json")
        << nlohmann::json{{"format", "torqway-preferences"}, {"version", 1}, {"values", values}}.dump();
  }
  int Stored(const std::string& key) {
    const auto prefs = nlohmann::json::parse(tq::test::Slurp(data.Path() / "prefs.json"));
    return prefs.at("values").at(key).at("int").get<int>();
  }
  tq::test::Finished Autoplay() {
    return tq::test::RunProgram({TORQWAY_BINARY, "--headless", "--autoplay", "--scene", "Garage", "--seed", "7",
                                 "--content", content.Path().string(), "--data-dir", data.Path().string()},
                                scratch.Path());
  }
  tq::test::TempFolder content;
  tq::test::TempFolder data;
  tq::test::TempFolder scratch;
};

TEST_P(BodyMissionsAutoplayTest, TheAutomaticPlayerFinishesTheMissionAndItsRewardAndUnlockAreStored) {
  const BodyJob& job = GetParam();
  StoreProgress(job.mission, job.mission, 1000);
  const tq::test::Finished run = Autoplay();
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  const std::string label = "autoplay: mission " + std::to_string(job.mission) + " (" + job.name + "): ";
  EXPECT_NE(run.output.find(label + "complete\n"), std::string::npos) << run.output;
  const std::string coins = std::to_string(1000 + job.cash);
  EXPECT_NE(run.output.find("autoplay: summary: missions completed 1, coins " + coins + ","), std::string::npos)
      << run.output;
  EXPECT_EQ(Stored("coins"), 1000 + job.cash);
  EXPECT_EQ(Stored("Unlock_level"), job.mission + 1) << "the highest unlocked mission was played";
  EXPECT_EQ(Stored("Activity"), job.mission + 1) << "next went on to the following mission";
}

INSTANTIATE_TEST_SUITE_P(Garage, BodyMissionsAutoplayTest, ::testing::ValuesIn(kJobs),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Garage, BodyMissionsTest, ::testing::ValuesIn(kJobs),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace game_test
