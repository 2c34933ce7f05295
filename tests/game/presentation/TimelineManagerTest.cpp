/*
 * Drives cutscenes through TimelineManager and TimelineController and checks that the player
 * enters cutscene mode and returns to gameplay at the end, skipped or not. The timelines are tiny
 * ones built in memory, each with a single track that activates the IntroEvents object for the
 * whole duration. That object's start and end events feed two counters, which the tests read
 * together with the player's animator, IK components and skip button. Tests adjust the wired
 * objects before calling Start and play a cutscene only after it.
 */
#include "game/presentation/TimelineManager.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/SystemRank.h"
#include "engine/ik/GrounderIK.h"
#include "engine/ik/LookAtIK.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/timeline/TimelineSystem.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/core/UIManager.h"
#include "game/presentation/TimelineController.h"
#include "game/presentation/TimelineEvents.h"
#include "game/presentation/TimelineHandler.h"
#include "tests/game/LevelFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace game_test {
namespace {

// Builds a timeline whose only track keeps the object named `events` active from 0 to `duration`
// seconds. A parse error fails the test and yields null.
std::shared_ptr<tq::TimelineAsset> Cut(const std::string& events, double duration) {
  const nlohmann::json doc = {
      {"duration", duration},
      {"tracks", {{{"type", "activation"}, {"binding", events}, {"spans", {{0.0, duration}}}}}}};
  auto parsed = tq::TimelineAsset::Parse(doc, "test.json");
  EXPECT_TRUE(parsed.Ok()) << parsed.ErrorMessage();
  return parsed.Ok() ? parsed.Value() : nullptr;
}

class TimelineManagerTest : public LevelFixture {
protected:
  TimelineManagerTest() {
    // The timeline system belongs to this fixture, so it has to be registered by hand before any
    // player can advance.
    world.AddSystem(timelines, tq::SystemRank::Timeline);
    AddHub();
    AddHud();
    auto controller = tq::AnimatorController::Parse(
        nlohmann::json::parse(
            R"({"layers": [ { "name": "Base", "defaultState": "Idle", "states": [ { "name": "Idle" } ] } ]})"),
        "test controller");
    animator = &player->AddComponent<tq::Animator>();
    animator->SetController(controller.Value());
    grounder = &tq::Scene::CreateChild(*player, "Feet").AddComponent<tq::GrounderIK>();
    lookAt = &tq::Scene::CreateChild(*player, "Head").AddComponent<tq::LookAtIK>();
    handler = &player->AddComponent<TimelineHandler>();

    director = &NewSceneObject<tq::TimelinePlayer>("Director");
    skip = &NewSceneObject<tq::Button>("Skip");
    manager = &NewSceneObject<TimelineManager>("TimelineManager");
    manager->playableDirector = director;
    manager->SkipButton = skip;
    intro = &NewSceneObject<TimelineEvents>("IntroEvents");
    // It starts inactive so that the activation track is what switches it on, which is when the
    // start event is expected.
    intro->GetGameObject().SetActive(false);
    intro->SkipAble = true;
    intro->OnTimelineStart.AddListener([this] { ++started; });
    intro->OnTimelineEnd.AddListener([this] { ++ended; });
    // The three durations differ so that a test can tell from the director's Duration which entry
    // was chosen: 4 s for index 0, 2 s for 1 and 3 s for 2.
    for (double d : {4.0, 2.0, 3.0}) {
      tq::AssetRef<tq::TimelineAsset> ref;
      ref.asset = Cut("IntroEvents", d);
      manager->Custscens.push_back(ref);
    }
  }
  ~TimelineManagerTest() override {
    // Objects are destroyed while the timeline system is still registered, and the system leaves
    // the world before it is destroyed as a member of this fixture.
    world.DestroyAll();
    world.RemoveSystem(timelines);
  }
  void Start() {
    RunLevel();
    Step();
  }
  bool SkipShown() const { return skip->GetGameObject().ActiveSelf(); }
  // True only if every part of gameplay mode is back at once: no UI focus, the controller kept by
  // the handler on the animator, both IK components on and the skip button hidden.
  bool GameplayMode() const {
    return !hud.ui->IsFocus() && animator->RuntimeController() == handler->AnimatorController.get() &&
           grounder->Enabled() && lookAt->Enabled() && !SkipShown();
  }

  tq::TimelineSystem timelines;
  tq::Animator* animator = nullptr;
  tq::GrounderIK* grounder = nullptr;
  tq::LookAtIK* lookAt = nullptr;
  TimelineHandler* handler = nullptr;
  tq::TimelinePlayer* director = nullptr;
  tq::Button* skip = nullptr;
  TimelineManager* manager = nullptr;
  TimelineEvents* intro = nullptr;
  int started = 0;
  int ended = 0;
};

TEST_F(TimelineManagerTest, InitFindsThePlayerAndHidesTheSkipButton) {
  Start();
  EXPECT_EQ(TimelineManager::Instance(), manager);
  EXPECT_EQ(manager->Player.Get(), handler);
  EXPECT_EQ(manager->LIK.Get(), lookAt);
  EXPECT_FALSE(SkipShown());
  // Without this check GameplayMode could pass by comparing null with null, since the animator has
  // no controller during a cutscene.
  ASSERT_NE(handler->AnimatorController, nullptr);
  EXPECT_TRUE(GameplayMode());
}

TEST_F(TimelineManagerTest, ACutsceneSwitchesToCutsceneModeAndBackAtItsEnd) {
  Start();
  manager->PlayFromTimelines(Cutscene::Level1);
  Step();
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(SkipShown());
  EXPECT_TRUE(hud.ui->IsFocus());
  EXPECT_EQ(animator->RuntimeController(), nullptr) << "the tracks pose the player alone";
  EXPECT_FALSE(grounder->Enabled());
  EXPECT_FALSE(lookAt->Enabled());
  // Enough steps to outlast the 4 s cutscene.
  Step(220);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(GameplayMode());
}

TEST_F(TimelineManagerTest, SkippingLandsJustBeforeTheEndAndEndsLikeAFullRun) {
  Start();
  manager->PlayFromTimelines(0);
  Step(10);
  skip->onClick.Invoke();
  // The skip jumps to 0.1 s before the end, here 4.0 - 0.1 = 3.9, and normal playback then reaches
  // the end and fires the end event.
  EXPECT_NEAR(director->Time(), 3.9f, 1e-5f);
  EXPECT_TRUE(director->IsPlaying()) << "skipping does not stop the player";
  EXPECT_EQ(ended, 0);
  Step(4);
  EXPECT_EQ(ended, 0) << "0.1 s still to play";
  Step(2);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(GameplayMode());
  EXPECT_FALSE(director->IsPlaying());
}

TEST_F(TimelineManagerTest, GroundingAndLookAtComeBackOnEvenWhenTheyWereOffBefore) {
  Start();
  // Both are switched off by hand first, to show that the end of a cutscene turns them on without
  // restoring their earlier state.
  grounder->SetEnabled(false);
  lookAt->SetEnabled(false);
  manager->PlayFromTimelines(1);
  Step(120);
  EXPECT_TRUE(grounder->Enabled());
  EXPECT_TRUE(lookAt->Enabled());
}

TEST_F(TimelineManagerTest, AnIndexPastTheEndPlaysTheLastCutscene) {
  Start();
  // The list has three entries, so index 5 is clamped to the last one, the 3 s cutscene.
  manager->PlayFromTimelines(5);
  EXPECT_EQ(director->Duration(), 3.0f);
  EXPECT_TRUE(director->IsPlaying());
}

TEST_F(TimelineManagerTest, AnUnskippableCutsceneNeverShowsTheWiredSkipButton) {
  intro->SkipAble = false;
  Start();
  manager->PlayFromTimelines(0);
  // The listener is attached even for an unskippable cutscene; it is only the showing of the
  // button that SkipAble prevents.
  EXPECT_EQ(skip->onClick.ListenerCount(), 1u);
  // Checked after every step, because a button flashing up for one frame would be missed by a
  // check at the end.
  for (int i = 0; i < 210; ++i) {
    Step();
    ASSERT_FALSE(SkipShown()) << "frame " << i;
  }
  EXPECT_EQ(ended, 1);
}

TEST_F(TimelineManagerTest, PlayingAgainLeavesOneSkipListener) {
  Start();
  manager->PlayFromTimelines(0);
  manager->PlayFromTimelines(1);
  EXPECT_EQ(skip->onClick.ListenerCount(), 1u);
  skip->onClick.Invoke();
  // The remaining listener acts on the second cutscene: 2.0 - 0.1 = 1.9, where the first would
  // have given 3.9.
  EXPECT_NEAR(director->Time(), 1.9f, 1e-5f);
}

TEST_F(TimelineManagerTest, ControllerPlaysItsOwnTimelineAndSkipsToTwoTenthsBeforeTheEnd) {
  auto& controller = NewSceneObject<TimelineController>("Starter");
  controller.OverideThisTimeline.asset = Cut("IntroEvents", 2.0);
  controller.SkipButton = skip;
  auto& other = NewSceneObject<tq::TimelinePlayer>("OtherDirector");
  Start();
  controller.PlayThisTimeline(&other);
  EXPECT_EQ(controller.playableDirector.Get(), &other);
  EXPECT_TRUE(other.IsPlaying());
  skip->onClick.Invoke();
  // The controller's own skip leaves 0.2 s to play, twice the manager's margin: 2.0 - 0.2 = 1.8.
  EXPECT_NEAR(other.Time(), 1.8f, 1e-5f);
  Step(12);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(GameplayMode());
}

TEST_F(TimelineManagerTest, ControllerWithoutSkipButtonLogsAndStillPlays) {
  auto& controller = NewSceneObject<TimelineController>("Starter");
  controller.OverideThisTimeline.asset = Cut("IntroEvents", 2.0);
  Start();
  controller.PlayThisTimeline(director);
  EXPECT_EQ(LogCount("NoSkipButtton"), 1);
  EXPECT_TRUE(director->IsPlaying());
}

TEST_F(TimelineManagerTest, ControllerPlayRunsTheManagersCutscene) {
  auto& controller = NewSceneObject<TimelineController>("Starter");
  Start();
  controller.Play();
  // The controller has no timeline of its own here, and 4 s identifies the first entry of the
  // manager's list.
  EXPECT_EQ(director->Duration(), 4.0f);
  EXPECT_EQ(skip->onClick.ListenerCount(), 1u);
}

} // namespace
} // namespace game_test
