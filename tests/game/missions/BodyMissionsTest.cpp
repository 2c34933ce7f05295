// The level scene's two body-repair missions played through their own steps: in process (the
// marked spot offers the action button, taking it puts the puller in the player's hands under a
// close-up, each dent's completion hands the tool on to the next dent, the last one pays), and
// end to end by the built program's automatic player from a data folder stopped at the mission.

#include "engine/app/Engine.h"
#include "engine/app/PlayerView.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/OutlineEffect.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "game/tasks/Dent.h"
#include "tests/game/ShippedSceneFixtures.h"
#include "tests/support/GameRuns.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace game_test {
namespace {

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
class BodyMissionsTest : public ShippedGameFixture, public ::testing::WithParamInterface<BodyJob> {
protected:
  const BodyJob& job() const { return GetParam(); }
  std::string Steps() const { return "Activities/" + job().name + "/Steps"; }
  std::string Tool(int dent) const { return job().tool + std::to_string(dent); }

  void StartMission() {
    tq::test::StoreMission(folder.Path(), job().mission, 1000);
    Start("Garage", 1);
    ASSERT_FALSE(HasFatalFailure());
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
  auto* ui = SceneWorld().TryGet<tq::UiSystem>();
  ASSERT_NE(ui, nullptr);
  ui->Layout(SceneWorld());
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

class BodyMissionsAutoplayTest : public ::testing::TestWithParam<BodyJob> {};

TEST_P(BodyMissionsAutoplayTest, TheAutomaticPlayerFinishesTheMissionAndItsRewardAndUnlockAreStored) {
  const BodyJob& job = GetParam();
  // The shipped content with a playthrough of this one mission's shipped stage.
  const tq::test::ContentCopy content;
  content.CutPlanTo({job.name + ".json"});
  const tq::test::GameRuns runs;
  runs.StoreMission(job.mission, 1000);
  const tq::test::Finished run = runs.AutoplayGarage(content.Path());
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  const std::string label = "autoplay: mission " + std::to_string(job.mission) + " (" + job.name + "): ";
  EXPECT_NE(run.output.find(label + "complete\n"), std::string::npos) << run.output;
  const std::string coins = std::to_string(1000 + job.cash);
  EXPECT_NE(run.output.find("autoplay: summary: missions completed 1, coins " + coins + ","), std::string::npos)
      << run.output;
  EXPECT_EQ(runs.PrefInt("coins"), 1000 + job.cash);
  EXPECT_EQ(runs.PrefInt("Unlock_level"), job.mission + 1) << "the highest unlocked mission was played";
  EXPECT_EQ(runs.PrefInt("Activity"), job.mission + 1) << "next went on to the following mission";
}

INSTANTIATE_TEST_SUITE_P(Garage, BodyMissionsAutoplayTest, ::testing::ValuesIn(kJobs),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Garage, BodyMissionsTest, ::testing::ValuesIn(kJobs),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace game_test
