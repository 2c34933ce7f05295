/*
 * Follows a tap on the screen to the wheel, oil or spark plug job it belongs to. The fixture puts
 * the router, a camera and the three jobs into one scene, and each test adds box parts, which must
 * exist before Start runs the level. Most tests call the router's Tap with a projected screen
 * point; the last two inject mouse clicks instead, one with a TapManager in the scene and one
 * without. Results are read from the jobs' flags and counters without waiting for the 0.3 s clips.
 */
#include "game/tasks/ChangeWheelsMechnics.h"

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/OutlineEffect.h"
#include "game/core/TapManager.h"
#include "game/tasks/ChangeOil.h"
#include "game/tasks/ChangeSparkPlug.h"
#include "game/tasks/ChangeTyres.h"
#include "game/tasks/Screw.h"
#include "tests/game/tasks/TaskFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// Parts sit on layer 9 and the router's mask is 1 << 9, so a part on another layer, such as 3, is
// not reached.
constexpr int kPartsLayer = 9;

class ChangeWheelsMechnicsTest : public TaskFixture {
protected:
  void SetUp() override {
    AddHub();
    AddHud();
    // WithTapInput is virtual and is called from SetUp, not from a constructor, so a derived
    // fixture's answer counts; taps stays null when it says false.
    if (WithTapInput()) taps = &NewSceneObject<TapManager>("TapInput");
    router = &NewSceneObject<ChangeWheelsMechnics>("TapRouter");
    tq::Scene& scene = *router->GetGameObject().GetScene();
    router->ScrewsLayerMask = tq::LayerMask{1u << kPartsLayer};
    tq::GameObject& eye = scene.CreateObject("Eye");
    eye.SetTag("MainCamera");
    // The camera sits at the parts' height, y 1, and looks along z at the plane z 0 where Part
    // places them.
    eye.GetTransform().SetPosition({0, 1, -6});
    eye.GetTransform().LookAt({0, 1, 0});
    camera = &eye.AddComponent<tq::Camera>();

    wheel = &scene.CreateObject("Wheel").AddComponent<ChangeTyres>();
    wheel->TotalScrewCount = 5;
    oil = &scene.CreateObject("OilJob").AddComponent<ChangeOil>();
    plugs = &scene.CreateObject("PlugJob").AddComponent<ChangeSparkPlug>();
    oil->CapAnimation = &Animate(scene.CreateObject("CapBody"), Controller({{"RemoveCap", 0.3f}}, {"On"}));
    oil->BottleAnimation = &Animate(scene.CreateObject("BottleBody"), Controller({{"Bottle", 0.3f}}, {"Standing"}));
    plugs->SparksOne = &Animate(scene.CreateObject("PlugOne"), Controller({{"Spark", 0.3f}}, {"In"}));
    plugs->SparkTwo = &Animate(scene.CreateObject("PlugTwo"), Controller({{"Spark2", 0.3f}}, {"In"}));
  }
  virtual bool WithTapInput() const { return true; }
  /// A 0.4 m box part at `x` on the parts layer (or `layer`).
  tq::GameObject& Part(const std::string& name, float x, int layer = kPartsLayer) {
    tq::GameObject& o = ActiveSceneBeingBuilt().CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition({x, 1, 0});
    o.AddComponent<tq::BoxCollider>().size = glm::vec3(0.4f);
    return o;
  }
  tq::Scene& ActiveSceneBeingBuilt() { return *router->GetGameObject().GetScene(); }
  // Links screw and wheel both ways: the screw knows its wheel and the wheel lists the screw.
  Screw& MakeScrew(tq::GameObject& o) {
    Animate(o, Controller({{"Screw", 0.3f}}, {"Play1"}));
    o.AddComponent<tq::OutlineEffect>();
    auto& s = o.AddComponent<Screw>();
    s.Wheel = wheel;
    wheel->Screws.emplace_back(&s);
    return s;
  }
  void Start() {
    RunLevel();
    Step();
  }
  void TapAt(const tq::GameObject& o) {
    // The projection's z is multiplied by 0, so the tap carries just the screen x and y.
    router->Tap(camera->WorldToScreenPoint(o.GetTransform().Position()) * glm::vec3(1, 1, 0));
  }

  TapManager* taps = nullptr;
  ChangeWheelsMechnics* router = nullptr;
  tq::Camera* camera = nullptr;
  ChangeTyres* wheel = nullptr;
  ChangeOil* oil = nullptr;
  ChangeSparkPlug* plugs = nullptr;
};

TEST_F(ChangeWheelsMechnicsTest, AScrewGoesToItsWheelAndLosesItsOutline) {
  tq::GameObject& s = Part("Screw0", 0.0f);
  MakeScrew(s);
  Start();
  TapAt(s);
  EXPECT_EQ(wheel->ScrewCount(), 1);
  EXPECT_FALSE(s.GetComponent<tq::OutlineEffect>()->Enabled());
}

TEST_F(ChangeWheelsMechnicsTest, EachEngineBayNameReachesItsStep) {
  tq::GameObject& cap = Part("Cap", -1.5f);
  tq::GameObject& bottle = Part("Bottle", -0.5f);
  tq::GameObject& spark = Part("Spark", 0.5f);
  tq::GameObject& spark1 = Part("Spark1", 1.5f);
  Start();
  TapAt(cap);
  EXPECT_TRUE(oil->CapRemovedBool);
  // Checked between the two taps, so a router that ran both oil steps for one name would fail
  // here.
  EXPECT_FALSE(oil->OildChangedBool);
  TapAt(bottle);
  EXPECT_TRUE(oil->OildChangedBool);
  TapAt(spark);
  EXPECT_TRUE(plugs->SparkFirst);
  EXPECT_FALSE(plugs->SparkSecond);
  TapAt(spark1);
  EXPECT_TRUE(plugs->SparkSecond);
  EXPECT_EQ(plugs->count, 2);
}

// Name and component are matched independently: one tap on a part named Cap that carries a Screw
// raises the screw count to 1 and sets the cap flag.
TEST_F(ChangeWheelsMechnicsTest, ACapThatIsAlsoAScrewDoesBoth) {
  tq::GameObject& cap = Part("Cap", 0.0f);
  MakeScrew(cap);
  Start();
  TapAt(cap);
  EXPECT_EQ(wheel->ScrewCount(), 1);
  EXPECT_TRUE(oil->CapRemovedBool);
}

TEST_F(ChangeWheelsMechnicsTest, TapsOffTheMaskOrOnOtherNamesDoNothing) {
  tq::GameObject& hidden = Part("Cap", -1.0f, 3); // not on the mask
  tq::GameObject& near = Part("cap", 1.0f);       // names compare exactly
  Start();
  TapAt(hidden);
  TapAt(near);
  router->Tap({2.0f, 2.0f, 0.0f}); // a corner of the screen: nothing there
  EXPECT_FALSE(oil->CapRemovedBool);
}

TEST_F(ChangeWheelsMechnicsTest, AMouseClickIsATap) {
  tq::GameObject& cap = Part("Cap", 0.0f);
  Start();
  input->InjectMouseMove(glm::vec2(camera->WorldToScreenPoint(cap.GetTransform().Position())));
  input->InjectMouseButton(0, true);
  Step();
  EXPECT_TRUE(oil->CapRemovedBool);
  // Cleared by hand, so that a second tap caused by the still-held button would show as true
  // again.
  oil->CapRemovedBool = false;
  Step(5); // held, not pressed again
  EXPECT_FALSE(oil->CapRemovedBool);
}

class ChangeWheelsMechnicsWithoutTapsTest : public ChangeWheelsMechnicsTest {
protected:
  bool WithTapInput() const override { return false; }
};

TEST_F(ChangeWheelsMechnicsWithoutTapsTest, ClicksGoNowhereAndTheFaultIsSaidOnce) {
  tq::GameObject& cap = Part("Cap", 0.0f);
  Start();
  input->InjectMouseMove(glm::vec2(camera->WorldToScreenPoint(cap.GetTransform().Position())));
  // Each round presses and releases, giving three separate clicks, yet the log line is expected
  // once.
  for (int i = 0; i < 3; ++i) {
    input->InjectMouseButton(0, true);
    Step();
    input->InjectMouseButton(0, false);
    Step();
  }
  EXPECT_FALSE(oil->CapRemovedBool);
  EXPECT_EQ(LogCount("ChangeWheelsMechnics on 'TapRouter': the scene has no TapManager, taps go nowhere"), 1);
}

} // namespace
} // namespace game_test
