// The shipped "Workshop" scene, played headless through the real input layer: each job is picked
// with its button and done with taps on the car's parts and holds of the on-screen controls, as a
// person does it.

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/tasks/ChangeOil.h"
#include "game/tasks/ChangeSparkPlug.h"
#include "game/tasks/ChangeTyres.h"
#include "game/tasks/CraneCont.h"
#include "game/tasks/Dent.h"
#include "game/tasks/SpeedTesting.h"
#include "tests/game/ShippedSceneFixtures.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// Each test gets its own fixture object, so it begins with a newly started scene and ten frames
// already run, and a job picked in one test does not carry over to the next. Taps and clicks take
// an object's path, while a hold needs a screen position, which UiCentre supplies.
class WorkshopSceneTest : public ShippedGameFixture {
protected:
  WorkshopSceneTest() {
    Start("Workshop", 3);
    Run(10);
  }

  glm::vec2 UiCentre(const std::string& path) { return Get<tq::RectTransform>(path).ScreenRect().Center(); }
};

TEST_F(WorkshopSceneTest, TheWheelComesOffAfterFiveScrewsAndGoesBackOn) {
  ClickOnScreen("HUD/Jobs/Tyres");
  Seconds(1.5f); // the close-up blends in
  auto& wheel = Get<ChangeTyres>("CustomerCar/TyreJobFL");
  for (int i = 0; i < 5; ++i) {
    // Checked before every tap, so finishing too early is caught as well: on the last pass four
    // screws are counted and the phase must still be open.
    EXPECT_FALSE(wheel.PhaseOneComplete) << "before screw " << i;
    TapOn("CustomerCar/WheelFL/Model/Face/Screw" + std::to_string(i));
    EXPECT_EQ(wheel.ScrewCount(), i + 1);
    // The sound is checked two frames after the tap; the longer wait between screws comes only
    // after that check.
    Run(2);
    EXPECT_TRUE(Get<tq::AudioSource>("CustomerCar/WheelFL/Model/Face/Screw" + std::to_string(i)).IsPlaying())
        << "the wrench is heard";
    Seconds(0.7f);
  }
  EXPECT_TRUE(wheel.PhaseOneComplete);
  // The same button is pressed again once the first phase is complete, and the same five taps now
  // bring the count from 5 down to 0.
  ClickOnScreen("HUD/Jobs/Tyres");
  for (int i = 0; i < 5; ++i) {
    TapOn("CustomerCar/WheelFL/Model/Face/Screw" + std::to_string(i));
    Seconds(0.7f);
  }
  EXPECT_EQ(wheel.ScrewCount(), 0);
}

TEST_F(WorkshopSceneTest, TheOilIsChangedThroughTheOpenBonnet) {
  ClickOnScreen("HUD/Jobs/Oil");
  Seconds(1.5f);
  float bonnet = Object("CustomerCar/Body/Bonnet").GetTransform().LocalEulerAngles().x;
  // Angles above 180 are folded to negative ones: an opening of -50 that reads back as 310 becomes
  // -50 again, while 310 itself would fail the check below.
  if (bonnet > 180.0f) bonnet -= 360.0f;
  EXPECT_LT(bonnet, -40.0f) << "the bonnet is open";
  auto* oil = ChangeOil::instance.In(engine->GetWorld());
  ASSERT_NE(oil, nullptr);
  TapOn("CustomerCar/Body/EngineBay/Cap/Lid");
  EXPECT_TRUE(oil->CapRemovedBool);
  Seconds(1.2f);
  TapOn("WorkshopJobs/Bottle/Jug");
  EXPECT_TRUE(oil->OildChangedBool);
  Seconds(3.2f);
  EXPECT_TRUE(Get<tq::Animator>("WorkshopJobs/Bottle").GetCurrentAnimatorStateInfo(0).IsName("Bottle"));
}

TEST_F(WorkshopSceneTest, BothPlugsComeOutAndTheNewSetGoesIn) {
  ClickOnScreen("HUD/Jobs/Plugs");
  Seconds(1.5f);
  auto* plugs = ChangeSparkPlug::instance.In(engine->GetWorld());
  ASSERT_NE(plugs, nullptr);
  TapOn("CustomerCar/Body/EngineBay/Spark/Plug");
  EXPECT_FALSE(Get<tq::BoxCollider>("CustomerCar/Body/EngineBay/Spark").Enabled());
  Seconds(1.4f);
  TapOn("CustomerCar/Body/EngineBay/Spark1/Plug");
  Seconds(1.4f);
  // A count of 0 does not show by itself that two plugs were removed, so the animator state is
  // checked too.
  EXPECT_EQ(plugs->count, 0) << "both out: BothRemoved fired and the count starts again";
  EXPECT_TRUE(
      Get<tq::Animator>("CustomerCar/Body/EngineBay/NewSparks").GetCurrentAnimatorStateInfo(0).IsName("NewSparks"));
}

TEST_F(WorkshopSceneTest, HoldingThePullButtonRepairsTheFirstDentAndMovesOn) {
  ClickOnScreen("HUD/Jobs/Dent");
  Run(2);
  auto& door = Get<tq::SkinnedMeshRenderer>("CustomerCar/Body/DoorPanel");
  EXPECT_EQ(door.GetBlendShapeWeight(0), 100.0f);
  const glm::vec2 pull = UiCentre("JobPanels/DentPanel/PullButton");
  PointerAt(pull, true);
  Seconds(3.5f);
  EXPECT_NEAR(Get<tq::Slider>("JobPanels/DentPanel/DentSlider").Value(), 49.0f, 1.0f);
  // The hold now reaches 7.5 seconds. A slider at 49 after 3.5 seconds means about 14 a second, so
  // the first dent takes roughly 7.1, and the 0.4 left over brings the second to about 95, inside
  // the range checked below.
  Seconds(4.0f);
  PointerAt(pull, false);
  EXPECT_EQ(door.GetBlendShapeWeight(0), 0.0f);
  EXPECT_EQ(Get<Dent>("JobPanels/DentPanel").index, 1) << "the scene moves on to the next dent";
  EXPECT_LT(door.GetBlendShapeWeight(1), 100.0f) << "the hold goes on with the next dent";
  EXPECT_GT(door.GetBlendShapeWeight(1), 85.0f);
}

TEST_F(WorkshopSceneTest, TheHailDentsComeOutOfTheBonnetWithTheirOwnTools) {
  ClickOnScreen("HUD/Jobs/Hail");
  Run(2);
  auto& bonnet = Get<tq::SkinnedMeshRenderer>("CustomerCar/Body/Bonnet");
  const glm::vec2 pull = UiCentre("JobPanels/HailPanel/PullButton");
  PointerAt(pull, true);
  Seconds(3.5f);
  // The state is read while the button is still held, because after the release the animator is
  // expected to be disabled.
  EXPECT_TRUE(Get<tq::Animator>("HailPuller0").GetCurrentAnimatorStateInfo(0).IsName("pull"));
  PointerAt(pull, false);
  // The same 3.5 second hold that puts the dent slider at 49 leaves 100 - 49 = 51 of the weight
  // here.
  EXPECT_NEAR(bonnet.GetBlendShapeWeight(0), 51.0f, 1.0f);
  EXPECT_EQ(Get<tq::SkinnedMeshRenderer>("CustomerCar/Body/DoorPanel").GetBlendShapeWeight(0), 100.0f)
      << "the door's dents wait for their own job";
  EXPECT_FALSE(Get<tq::Animator>("HailPuller0").Enabled()) << "released, the tool stops where it is";
}

TEST_F(WorkshopSceneTest, FiveGearChangesInTheWindowPassTheSpeedTest) {
  ClickOnScreen("HUD/Jobs/Speed");
  Run(2);
  auto& test = Get<SpeedTesting>("JobPanels/SpeedPanel");
  const glm::vec2 pedal = UiCentre("JobPanels/SpeedPanel/Accelerator");
  // Mirrors whether the pointer is down on the pedal, so that PointerAt is called only when this
  // has to change.
  bool held = false;
  // The limit of 60 * 40 = 2400 passes ends the loop if five gears are never reached; the count
  // check after it then fails.
  for (int frame = 0; frame < 60 * 40 && test.GearCount() < 5; ++frame) {
    if (test.GearChange->ActiveSelf()) {
      // The hold on the pedal ends before the gear button is clicked, and held is updated in the
      // same call so that a later pass can press again.
      if (held) PointerAt(pedal, held = false);
      ClickOnScreen("JobPanels/SpeedPanel/GearButton");
      continue;
    }
    // Steers the slider around its middle: at 0.4 the pedal is wanted down, at 0.6 it is wanted
    // up.
    const bool want = test.SpeedTestSlider->Value() < 0.5f;
    if (want != held)
      PointerAt(pedal, held = want);
    else
      Run(1);
  }
  EXPECT_EQ(test.GearCount(), 5);
  EXPECT_EQ(Get<tq::Text>("JobPanels/SpeedPanel/GearText").GetText(), "5 x");
}

TEST_F(WorkshopSceneTest, TheCraneStickTiltsTheArm) {
  ClickOnScreen("HUD/Jobs/Crane");
  engine->Input().InjectAxis("CraneVertical", 1.0f, 400);
  Run(400);
  float tilt = Object("Crane/Handle/Clinder").GetTransform().LocalEulerAngles().x;
  // A tilt of -30 may read back as 330, which this folds to -30 before the comparison.
  if (tilt > 180.0f) tilt -= 360.0f;
  EXPECT_NEAR(tilt, -30.0f, 1.0f);
}

TEST_F(WorkshopSceneTest, TheCustomerCarDrivesOnlyWhenHandedOver) {
  // Taken before any input, so both pushes of the axis are measured from the same spot.
  const float startZ = Object("CustomerCar").GetTransform().Position().z;
  engine->Input().InjectAxis("Vertical", 1.0f, 60);
  Run(60);
  EXPECT_NEAR(Object("CustomerCar").GetTransform().Position().z, startZ, 0.05f) << "parked while a job is on";
  ClickOnScreen("HUD/Jobs/Drive");
  engine->Input().InjectAxis("Vertical", 1.0f, 150);
  Run(150);
  EXPECT_GT(Object("CustomerCar").GetTransform().Position().z, startZ + 1.0f);
}

} // namespace
} // namespace game_test
