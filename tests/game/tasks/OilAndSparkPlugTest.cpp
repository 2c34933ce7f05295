/*
 * Drives the oil and spark plug jobs through their steps and checks the order in which their
 * events fire. Each step call plays a state at once, then waits for the length of a clip looked up
 * in the controller of the animator passed in; the events follow when that wait ends. The jobs
 * differ in what they fire then: the oil job repeats the events of the steps already done, while
 * the plug job does not repeat an event from an earlier wait.
 */
#include "engine/io/PlayerPrefs.h"
#include "engine/physics/BoxCollider.h"
#include "game/tasks/ChangeOil.h"
#include "game/tasks/ChangeSparkPlug.h"
#include "tests/game/tasks/TaskFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

class ChangeOilTest : public TaskFixture {
protected:
  void SetUp() override {
    oil = &NewSceneObject<ChangeOil>("OilJob");
    tq::GameObject& cap = oil->GetGameObject().GetScene()->CreateObject("Cap");
    tq::GameObject& bottle = oil->GetGameObject().GetScene()->CreateObject("Bottle");
    oil->CapAnimation =
        &Animate(cap, Controller({{"RemoveCap", 0.4f}, {"CapOn", 0.6f}}, {"Closed", "RemoveCap", "CapOn"}));
    oil->BottleAnimation = &Animate(bottle, Controller({{"Bottle", 1.0f}}, {"Standing", "Bottle"}));
    // Recorders go in before RunLevel, because OnStart fires while the level starts.
    Record(oil->OnStart, "start");
    Record(oil->CapRemoved, "cap off");
    Record(oil->OilChanged, "oil");
    Record(oil->CapOn_, "cap on");
    RunLevel();
    Step();
  }
  ChangeOil* oil = nullptr;
};

TEST_F(ChangeOilTest, StartsAsTheScenesInstanceAndFiresOnStart) {
  EXPECT_EQ(ChangeOil::instance.Get(), oil);
  EXPECT_EQ(journal, std::vector<std::string>{"start"});
}

TEST_F(ChangeOilTest, EveryLaterStepRepeatsTheEventsOfTheStepsDone) {
  journal.clear();
  oil->RemoveCap(oil->CapAnimation.Get());
  EXPECT_EQ(StateOf(*oil->CapAnimation), "RemoveCap");
  // The clip lasts 0.4 s: 0.36 s falls short of it, and 0.08 s more reaches 0.44 s.
  StepSeconds(0.36f);
  EXPECT_TRUE(journal.empty()) << "waits the RemoveCap clip";
  StepSeconds(0.08f);
  EXPECT_EQ(journal, std::vector<std::string>{"cap off"});

  journal.clear();
  oil->GrabBottle(oil->BottleAnimation.Get());
  EXPECT_EQ(StateOf(*oil->BottleAnimation), "Bottle");
  StepSeconds(1.04f);
  // The cap's flag is still set when the bottle's wait ends, so its event fires again, ahead of
  // the oil event.
  EXPECT_EQ(journal, (std::vector<std::string>{"cap off", "oil"}));

  journal.clear();
  oil->CapOn(oil->CapAnimation.Get());
  EXPECT_EQ(StateOf(*oil->CapAnimation), "CapOn");
  StepSeconds(0.64f);
  EXPECT_EQ(journal, (std::vector<std::string>{"cap off", "oil", "cap on"}));
  EXPECT_TRUE(oil->CapRemovedBool && oil->OildChangedBool && oil->CapBool);
}

TEST_F(ChangeOilTest, TheWaitComesFromTheControllerPassedIn) {
  journal.clear();
  // The bottle's controller has no "RemoveCap" clip: its first clip (1 s) is waited for.
  oil->RemoveCap(oil->BottleAnimation.Get());
  EXPECT_EQ(StateOf(*oil->CapAnimation), "RemoveCap") << "the state still plays on the cap";
  // The cap's own clip would have ended at 0.4 s; an empty journal at 0.5 s shows that the
  // bottle's 1 s clip is timed.
  StepSeconds(0.5f);
  EXPECT_TRUE(journal.empty());
  StepSeconds(0.54f);
  EXPECT_EQ(journal, std::vector<std::string>{"cap off"});
}

TEST_F(ChangeOilTest, SetGuideWritesGlow) {
  oil->SetGuide();
  EXPECT_EQ(tq::PlayerPrefs::GetInt("glow"), 1);
}

class ChangeSparkPlugTest : public TaskFixture {
protected:
  void SetUp() override {
    plugs = &NewSceneObject<ChangeSparkPlug>("PlugJob");
    tq::Scene& scene = *plugs->GetGameObject().GetScene();
    one = &scene.CreateObject("Spark");
    two = &scene.CreateObject("Spark1");
    one->AddComponent<tq::BoxCollider>();
    two->AddComponent<tq::BoxCollider>();
    plugs->SparksOne = &Animate(*one, Controller({{"Spark", 0.5f}}, {"In", "Spark"}));
    plugs->SparkTwo = &Animate(*two, Controller({{"Spark2", 0.8f}}, {"In", "Spark2"}));
    plugs->SparkOn_ = &Animate(scene.CreateObject("NewSet"), Controller({{"NewSparks", 0.4f}}, {"Boxed", "NewSparks"}));
    Record(plugs->OneSparkPlugRemoved, "one");
    Record(plugs->SecondSparkPlugRemoved, "two");
    Record(plugs->BothRemoved, "both");
    Record(plugs->NewSparkPlaced, "new");
    RunLevel();
    Step();
  }
  ChangeSparkPlug* plugs = nullptr;
  tq::GameObject* one = nullptr;
  tq::GameObject* two = nullptr;
};

TEST_F(ChangeSparkPlugTest, PlugsOutOneByOneThenTheNewSet) {
  plugs->RemoveSparkOne(plugs->SparksOne.Get());
  EXPECT_EQ(StateOf(*plugs->SparksOne), "Spark");
  EXPECT_FALSE(one->GetComponent<tq::BoxCollider>()->Enabled()) << "a pulled plug is no longer tappable";
  StepSeconds(0.54f);
  EXPECT_EQ(journal, std::vector<std::string>{"one"});
  plugs->RemoveSparkTwo(plugs->SparkTwo.Get());
  EXPECT_EQ(StateOf(*plugs->SparkTwo), "Spark2");
  StepSeconds(0.84f);
  // Two plugs are out by now, so the pair's event joins in; "one" is not repeated, unlike in the
  // oil job.
  EXPECT_EQ(journal, (std::vector<std::string>{"one", "both", "two"})) << "both before the plug's own event";
  // Counting starts again at 0 once the pair's event has fired.
  EXPECT_EQ(plugs->count, 0);
  plugs->SparkOn(plugs->SparkOn_.Get());
  EXPECT_EQ(StateOf(*plugs->SparkOn_), "NewSparks");
  StepSeconds(0.44f);
  EXPECT_EQ(journal.back(), "new");
  EXPECT_EQ(journal.size(), 4u);
}

// Both waits work on the same state. At 0.5 s the first wait finds both plugs already pulled and
// fires all three events; the second wait ends at 0.2 + 0.8 = 1.0 s with nothing left.
TEST_F(ChangeSparkPlugTest, TheSecondPlugDuringTheFirstWaitFiresEverythingAtTheFirstEnd) {
  plugs->RemoveSparkOne(plugs->SparksOne.Get());
  StepSeconds(0.2f);
  plugs->RemoveSparkTwo(plugs->SparkTwo.Get());
  StepSeconds(0.34f); // the first wait (0.5 s) ends
  EXPECT_EQ(journal, (std::vector<std::string>{"both", "one", "two"}));
  StepSeconds(0.8f); // the second wait ends and finds nothing to fire
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(ChangeSparkPlugTest, APlugWithoutABoxColliderStaysTappableAndCounts) {
  world.Destroy(*one->GetComponent<tq::BoxCollider>());
  Step();
  plugs->RemoveSparkOne(plugs->SparksOne.Get());
  plugs->RemoveSparkOne(plugs->SparksOne.Get());
  // No frame passes between these calls, so no wait can end and set the count back.
  EXPECT_EQ(plugs->count, 2);
  plugs->RemoveSparkOne(plugs->SparksOne.Get());
  EXPECT_EQ(plugs->count, 3) << "nothing stops a third tap";
}

TEST_F(ChangeSparkPlugTest, AControllerWithoutSpark2WaitsItsFirstClip) {
  // Plug one's animator is passed for plug two, so 0.5 s is waited instead of the 0.8 s of Spark2.
  // With a single plug out, the pair's event does not fire.
  plugs->RemoveSparkTwo(plugs->SparksOne.Get()); // first clip: "Spark", 0.5 s
  StepSeconds(0.54f);
  EXPECT_EQ(journal, std::vector<std::string>{"two"});
}

} // namespace
} // namespace game_test
