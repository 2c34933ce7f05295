/*
 * Runs a world frame by frame and checks which virtual camera the brain picks and where that puts
 * the view. Tests change a priority, an active flag or a blend setting, then call Step, since the
 * brain picks up the change in the next frame. With cameras 10 units apart on one axis, the view's
 * coordinate is ten times the blend weight. The frame that notices a change shows weight 0 (except
 * for a cut), so reaching time t takes one frame more than t / 0.02.
 */
#include "tests/engine/camera/CameraFixture.h"

#include <glm/gtc/quaternion.hpp>

namespace tq::test {
namespace {

using CameraBrainTest = CameraFixture;

TEST_F(CameraBrainTest, ShowsTheActiveCameraOfHighestPriorityAndTheLatestAmongEquals) {
  VirtualCamera& low = MakeCamera("Low", {1, 0, 0}, 5);
  VirtualCamera& high = MakeCamera("High", {2, 0, 0}, 10);
  // A cut puts the view on the new camera in the same frame, so one Step is enough before each
  // position check.
  brain->DefaultBlend.style = CameraBlendStyle::Cut;
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), &high);
  EXPECT_FLOAT_EQ(ViewPosition().x, 2.0f);

  VirtualCamera& tie = MakeCamera("Tie", {3, 0, 0}, 10); // activated later, same priority
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), &tie);

  tie.GetGameObject().SetActive(false);
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), &high);
  high.SetEnabled(false);
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), &low);
  EXPECT_FLOAT_EQ(ViewPosition().x, 1.0f);

  // Re-activating makes it the latest of its priority again.
  high.SetEnabled(true);
  // high came back just before with the same priority 10, so swapping these two calls would make
  // high the latest.
  tie.GetGameObject().SetActive(true);
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), &tie);
}

TEST_F(CameraBrainTest, EachBlendStyleMovesTheViewByItsCurveOverTheDuration) {
  struct Case {
    CameraBlendStyle style;
    float time;
    float atQuarter;
    float atHalf;
  };
  // Weights at a quarter and at half of the blend time. At t = 0.25, EaseInOut is 3t² - 2t³ =
  // 0.15625, EaseIn is t + t² - t³ = 0.296875 and HardOut is 1 - (1 - t)² = 0.4375. Custom runs
  // straight between its keys, so halfway to (0.5, 0.8) it gives 0.4.
  const Case cases[] = {
      {CameraBlendStyle::Linear, 2.0f, 0.25f, 0.5f},       {CameraBlendStyle::EaseInOut, 2.0f, 0.15625f, 0.5f},
      {CameraBlendStyle::EaseIn, 2.0f, 0.296875f, 0.625f}, {CameraBlendStyle::EaseOut, 2.0f, 0.109375f, 0.375f},
      {CameraBlendStyle::HardIn, 2.0f, 0.0625f, 0.25f},    {CameraBlendStyle::HardOut, 2.0f, 0.4375f, 0.75f},
      {CameraBlendStyle::Custom, 2.0f, 0.4f, 0.8f},        {CameraBlendStyle::Linear, 1.2f, 0.25f, 0.5f},
      {CameraBlendStyle::Cut, 2.0f, 1.0f, 1.0f},
  };
  VirtualCamera& a = MakeCamera("A", {0, 0, 0}, 10);
  VirtualCamera& b = MakeCamera("B", {10, 0, 0}, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    a.Priority = 10;
    b.Priority = 1;
    // All cases share the two cameras, so each begins by cutting back to A; a blend here would
    // leak into the next measurement.
    brain->DefaultBlend = {CameraBlendStyle::Cut, 0.0f, {}};
    Step();
    ASSERT_EQ(brain->ActiveVirtualCamera(), &a);
    brain->DefaultBlend = {c.style, c.time, {{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}}};
    b.Priority = 20;
    Step(); // the change: the view is still where A is
    EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
    EXPECT_NEAR(ViewPosition().x, c.style == CameraBlendStyle::Cut ? 10.0f : 0.0f, 1e-3f);
    // 2 s gives 25 frames and 1.2 s gives 15. Rounding matters because a plain cast would lose a
    // frame if the float quotient fell just under the whole number.
    const int quarter = static_cast<int>(std::lround(c.time / 4 / 0.02f));
    Step(quarter);
    EXPECT_NEAR(ViewPosition().x, 10.0f * c.atQuarter, 2e-3f);
    Step(quarter);
    EXPECT_NEAR(ViewPosition().x, 10.0f * c.atHalf, 2e-3f);
    Step(2 * quarter);
    EXPECT_NEAR(ViewPosition().x, 10.0f, 1e-4f);
    EXPECT_FALSE(brain->IsBlending());
  }
}

TEST_F(CameraBrainTest, AChangeDuringABlendStartsFromWhereTheViewIs) {
  VirtualCamera& a = MakeCamera("A", {0, 0, 0}, 10);
  VirtualCamera& b = MakeCamera("B", {10, 0, 0}, 1);
  VirtualCamera& c = MakeCamera("C", {0, 10, 0}, 1);
  brain->DefaultBlend = {CameraBlendStyle::Linear, 2.0f, {}};
  Step();
  b.Priority = 20;
  Step(51); // the change frame and 1 s: half way to B
  ASSERT_NEAR(ViewPosition().x, 5.0f, 1e-3f);
  c.Priority = 30;
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), &c);
  EXPECT_NEAR(ViewPosition().x, 5.0f, 1e-3f); // no jump back to A or on to B
  EXPECT_NEAR(ViewPosition().y, 0.0f, 1e-3f);
  // Midpoint of (5, 0) and (0, 10). The interrupted blend is held where it stood: had it run on to
  // B, its x would be 10 by now and the view's 5.
  Step(50);
  EXPECT_NEAR(ViewPosition().x, 2.5f, 1e-3f);
  EXPECT_NEAR(ViewPosition().y, 5.0f, 1e-3f);
  Step(50);
  EXPECT_NEAR(ViewPosition().x, 0.0f, 1e-3f);
  EXPECT_NEAR(ViewPosition().y, 10.0f, 1e-3f);
  (void)a;
}

TEST_F(CameraBrainTest, TheOutgoingCameraKeepsMovingWhileItFadesOut) {
  VirtualCamera& a = MakeCamera("A", {0, 0, 0}, 10);
  VirtualCamera& b = MakeCamera("B", {10, 0, 0}, 1);
  GameObject& target = ActiveScene().CreateObject("Target");
  a.Follow = Ref<Transform>(&target.GetTransform());
  a.FollowOffset = {0, 0, 0};
  a.OffsetInTargetAxes = false;
  brain->DefaultBlend = {CameraBlendStyle::Linear, 2.0f, {}};
  Step();
  b.Priority = 20;
  // The blend starts here with A still at 0. If that start were frozen, the halfway view would be
  // at 5 instead of 0.
  Step();
  target.GetTransform().SetPosition({-10, 0, 0});
  Step(50); // half way: between A's new place (-10) and B (10)
  EXPECT_NEAR(ViewPosition().x, 0.0f, 1e-3f);
}

TEST_F(CameraBrainTest, ActivationEventsAndLensFollowTheLiveCamera) {
  VirtualCamera& a = MakeCamera("A", {0, 0, 0}, 10);
  a.FieldOfView = 40.0f;
  a.NearClipPlane = 0.5f;
  std::vector<Object*> activated;
  brain->OnCameraActivated.AddListener([&](const Arg& arg) { activated.push_back(std::get<Ref<Object>>(arg).Get()); });
  Step();
  EXPECT_EQ(activated, std::vector<Object*>{&a});
  EXPECT_FLOAT_EQ(view->fieldOfView, 40.0f);
  EXPECT_FLOAT_EQ(view->nearClipPlane, 0.5f);

  VirtualCamera& b = MakeCamera("B", {0, 0, 0}, 20);
  b.FieldOfView = 80.0f;
  brain->DefaultBlend = {CameraBlendStyle::Linear, 1.0f, {}};
  // The change frame plus 25 frames is 0.5 s, half of the blend: (40 + 80) / 2 = 60 degrees. B's
  // event has already arrived, so it belongs to the start of a blend and not to its end.
  Step(26);
  EXPECT_EQ(activated, (std::vector<Object*>{&a, &b}));
  EXPECT_NEAR(view->fieldOfView, 60.0f, 0.1f);
  Step(); // no change, no event
  EXPECT_EQ(activated.size(), 2u);
}

TEST_F(CameraBrainTest, NoLiveCameraLeavesTheViewWhereItIs) {
  brain->GetTransform().SetPosition({4, 5, 6});
  Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
  EXPECT_EQ(ViewPosition(), glm::vec3(4, 5, 6));
  VirtualCamera& a = MakeCamera("A", {1, 1, 1}, 0);
  Step();
  EXPECT_EQ(ViewPosition(), glm::vec3(1, 1, 1)); // the first camera is cut to
  // Losing the last camera keeps the view at the place that camera gave it; it does not return to
  // (4, 5, 6).
  a.GetGameObject().SetActive(false);
  Step();
  EXPECT_EQ(ViewPosition(), glm::vec3(1, 1, 1));
}

} // namespace
} // namespace tq::test
