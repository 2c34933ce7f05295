// Scripted close-ups: timing, control, the manual end, overlapping routines and a missing camera.

#include "game/presentation/CameraFocus.h"

#include "engine/camera/VirtualCamera.h"
#include "game/core/UIManager.h"
#include "tests/game/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

// 50 frames make one second. The frame counts in the tests below are worked out from this step.
constexpr float kDt = 0.02f;

// Tests change the close-up's fields after Build, which has already started the level, and then
// drive time only through Frames, so that the counter and the journal's stamps stay in line with
// the steps taken.
class CameraFocusTest : public PlayerFixture {
protected:
  // The level, the HUD, the rig, and a close-up "Focus" with its camera on a child.
  CameraFocus& Build() {
    tq::Scene& scene = NewScene();
    BuildLevel(scene);
    AddHud();
    BuildCameraRig(scene);
    tq::GameObject& object = scene.CreateObject("Focus");
    focus = &object.AddComponent<CameraFocus>();
    close = &tq::Scene::CreateChild(object, "Close").AddComponent<tq::VirtualCamera>();
    // Below the orbit camera's 1, so the close-up can only win once Focus raises its priority.
    close->Priority = 0;
    focus->On_VirtualCameraFocus_Start.AddListener([this] { journal.push_back("start@" + Now()); });
    focus->On_VirtualCameraFocus_End.AddListener([this] { journal.push_back("end@" + Now()); });
    Start();
    return *focus;
  }
  // The counter goes up after each step, so an event fired during the first step is stamped 0. The
  // "start@1" expected below therefore means the second step after Focus.
  std::string Now() const { return std::to_string(frames); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Step(1, kDt);
      ++frames;
    }
  }
  bool Live() const { return brain->ActiveVirtualCamera() == close; }

  CameraFocus* focus = nullptr;
  tq::VirtualCamera* close = nullptr;
  std::vector<std::string> journal;
  int frames = 0;
};

TEST_F(CameraFocusTest, TheCloseUpStartsSwitchedOff) {
  Build();
  // Build never assigns this field; the component has to find the camera on its child.
  EXPECT_EQ(focus->VirtualCameraFocus.Get(), close);
  EXPECT_FALSE(close->GetGameObject().ActiveSelf());
  EXPECT_EQ(brain->ActiveVirtualCamera(), orbit);
}

TEST_F(CameraFocusTest, WithTheDefaultsControlGoesAtOnceTheShotHoldsFiveSecondsAndBlendsBackOverTwo) {
  Build();
  focus->Focus();
  Frames(1);
  EXPECT_FALSE(controls->CanControl);
  EXPECT_TRUE(UIManager::Instance()->IsFocus());
  EXPECT_TRUE(close->GetGameObject().ActiveSelf());
  EXPECT_EQ(close->Priority, 11);
  Frames(1);
  EXPECT_TRUE(Live());
  EXPECT_EQ(brain->ActiveBlend().style, tq::CameraBlendStyle::EaseInOut);
  EXPECT_FLOAT_EQ(brain->ActiveBlend().time, 2.0f);
  Frames(245); // 4.94 s after going live
  EXPECT_TRUE(close->GetGameObject().ActiveSelf());
  EXPECT_FALSE(controls->CanControl);
  // The total is now 259 frames, or 5.18 s.
  Frames(12); // past 5 s + 0.1 s
  EXPECT_FALSE(close->GetGameObject().ActiveSelf());
  EXPECT_EQ(close->Priority, 0);
  EXPECT_TRUE(brain->IsBlending());
  Frames(1); // the end events wait a zero EndEventDelay: the next frame
  EXPECT_TRUE(controls->CanControl);
  EXPECT_FALSE(UIManager::Instance()->IsFocus());
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0], "start@1");
  EXPECT_TRUE(focus->GetGameObject().ActiveSelf()) << "the automatic end leaves the focus object on";
  EXPECT_EQ(brain->ActiveVirtualCamera(), orbit);
  EXPECT_EQ(brain->ActiveBlend().style, tq::CameraBlendStyle::EaseInOut);
  Frames(97);
  EXPECT_TRUE(brain->IsBlending()) << "two seconds back";
  // Together with the 97 above these are 100 frames, a full two seconds, on top of those already
  // spent since the camera went off, so the blend must be over.
  Frames(3);
  EXPECT_FALSE(brain->IsBlending());
}

TEST_F(CameraFocusTest, EndManuallyHoldsTheShotUntilFocusEnd) {
  Build();
  focus->EndManually = true;
  focus->FocusTimer = 1.0f;
  focus->EndEventDelay = 0.5f;
  // Differs from the default end blend in both style and length, so the checks can tell which one
  // is in force.
  focus->BlendModeEnd = {tq::CameraBlendStyle::Linear, 1.0f, {}};
  focus->Focus();
  Frames(80); // 1.6 s: past the hold and the 0.1 s
  EXPECT_TRUE(Live());
  EXPECT_EQ(brain->DefaultBlend.style, tq::CameraBlendStyle::Linear) << "the end blend is set, the shot held";
  EXPECT_FALSE(controls->CanControl);
  Frames(100);
  EXPECT_TRUE(Live());
  EXPECT_EQ(journal.size(), 1u);
  // The camera goes off within this call, while the end events still wait for EndEventDelay.
  focus->FocusEnd();
  EXPECT_FALSE(close->GetGameObject().ActiveSelf());
  Frames(2);
  EXPECT_EQ(brain->ActiveVirtualCamera(), orbit);
  EXPECT_EQ(brain->ActiveBlend().style, tq::CameraBlendStyle::Linear);
  // 22 frames after FocusEnd are 0.44 s, short of the 0.5 s delay; the six further down bring it
  // to 0.56 s.
  Frames(20);
  EXPECT_EQ(journal.size(), 1u) << "end events wait EndEventDelay";
  EXPECT_TRUE(focus->GetGameObject().ActiveSelf());
  Frames(6);
  EXPECT_EQ(journal.size(), 2u);
  EXPECT_TRUE(controls->CanControl);
  EXPECT_FALSE(focus->GetGameObject().ActiveSelf()) << "DisableAtEnd";
}

TEST_F(CameraFocusTest, OffControlsFalseGivesControlEvenIfSomeoneTookIt) {
  Build();
  focus->OffControls = false;
  focus->OnControls = false;
  focus->FocusTimer = 0.2f;
  // Control is taken away beforehand, so finding it present two frames later shows that the
  // routine actively gives it back.
  hub->SetControlls(false);
  focus->Focus();
  Frames(2);
  EXPECT_TRUE(controls->CanControl);
  // 32 frames are 0.64 s, well past the 0.2 s hold and the 0.1 s after it, so the end has run.
  Frames(30);
  EXPECT_FALSE(controls->CanControl) << "OnControls false leaves the player without control";
  EXPECT_TRUE(UIManager::Instance()->IsFocus());
}

TEST_F(CameraFocusTest, OverlappingRoutinesRunIndependently) {
  Build();
  focus->FocusTimer = 1.0f;
  focus->Focus();
  Frames(25); // 0.5 s
  focus->Focus();
  // 61 frames are 1.22 s. The journal then holds two starts and one end, although the second
  // routine is still running.
  Frames(36); // the first has ended (about 1.15 s) and switched the shared camera off
  EXPECT_FALSE(close->GetGameObject().ActiveSelf());
  EXPECT_TRUE(controls->CanControl);
  EXPECT_EQ(journal.size(), 3u);
  // At 86 frames, or 1.72 s, the second routine, begun at 0.5 s, is past its own hold.
  Frames(25); // the second ends half a second later
  int ends = 0;
  // Searching backwards from position 0 can only match at the start of the string, so this is a
  // prefix test.
  for (const auto& line : journal) ends += line.rfind("end@", 0) == 0 ? 1 : 0;
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(journal.size(), 4u);
}

TEST_F(CameraFocusTest, AFocusWithoutACameraLogsItsError) {
  tq::Scene& scene = NewScene();
  BuildLevel(scene);
  AddHud();
  BuildCameraRig(scene);
  // Built by hand because Build would attach a camera to a child, and this test needs an object
  // with none.
  auto& lonely = scene.CreateObject("Lonely").AddComponent<CameraFocus>();
  Start();
  lonely.Focus();
  Step(2);
  EXPECT_GE(log.Count("CameraFocus on 'Lonely' has no virtual camera on its object or below it"), 1);
  EXPECT_TRUE(controls->CanControl);
}

} // namespace
} // namespace game_test
