/*
 * Runs screen fades in a small level and checks the overlay's alpha, its blocking of touches and
 * the moment the fade reports its end. Build wires a hub, a fader and an overlay together and
 * starts the level; the tests then start a fade and step game time forward. A fade first holds its
 * starting alpha for the wait, then moves at the given speed. The listener writes each end time
 * into ends, so the tests can check both how often a fade ended and when.
 */
#include "game/core/Fading.h"

#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/GameManager.h"
#include "tests/game/LevelFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace game_test {
namespace {

class FadingTest : public LevelFixture {
protected:
  // A hub, a fader with a hidden overlay, and a journal of OnFadeEnd times.
  Fading& Build(bool fadeOutOnLoad = false, bool fromHub = true) {
    AddHub();
    fading = &NewSceneObject<Fading>("Fading");
    overlay = &NewSceneObject<tq::CanvasGroup>("Overlay");
    overlay->GetGameObject().SetActive(false);
    overlay->blocksRaycasts = false;
    fading->Fader = overlay;
    fading->FadeOutOnLoad = fadeOutOnLoad;
    fading->InitFromGameManager = fromHub;
    fading->OnFadeEnd.AddListener([this] { ends.push_back(tq::Time::TimeSinceStart()); });
    // The flags and the listener are set before the level runs. RunLevel comes back before the
    // start steps, so a fade on load begins only with the first Step after Build.
    RunLevel();
    return *fading;
  }
  // Steps until the fade has ended or `seconds` of game time have passed.
  void RunFor(double seconds) {
    // Only the clock ends this loop, so the whole span runs even when a fade finishes early, which
    // lets a test notice a second OnFadeEnd. Game time must be advancing, or the loop would not
    // finish.
    const double until = tq::Time::TimeSinceStart() + seconds;
    while (tq::Time::TimeSinceStart() < until) Step();
  }

  Fading* fading = nullptr;
  tq::CanvasGroup* overlay = nullptr;
  std::vector<double> ends;
};

TEST_F(FadingTest, AFadeOutHoldsThenRevealsAndFiresOnce) {
  Build();
  Step();
  const double start = tq::Time::TimeSinceStart();
  fading->DoFading(FadingMode::FadeOut, 1.0f, 1.0f);
  EXPECT_TRUE(overlay->GetGameObject().ActiveSelf());
  EXPECT_EQ(overlay->alpha, 1.0f);
  EXPECT_TRUE(overlay->blocksRaycasts);
  // 0.9 s is still inside the 1 s hold. The next 0.6 s leads to 1.5 s, half way through the 1 s of
  // movement, hence an alpha near 0.5.
  RunFor(0.9);
  EXPECT_EQ(overlay->alpha, 1.0f) << "held through the wait";
  RunFor(0.6);
  EXPECT_NEAR(overlay->alpha, 0.5f, 0.05f);
  EXPECT_TRUE(overlay->blocksRaycasts);
  RunFor(1.0);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0] - start, 2.0, 0.07);
  EXPECT_EQ(overlay->alpha, 0.0f);
  EXPECT_FALSE(overlay->blocksRaycasts) << "a finished fade lets touches through";
  EXPECT_TRUE(overlay->GetGameObject().ActiveSelf()) << "the overlay stays shown";
  RunFor(2.0);
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(FadingTest, SpeedScalesTheFadeButNotTheHold) {
  struct Case {
    float speed;
    double total;
  };
  // The total is the 1 s hold plus 1 / speed: speed 0.5 gives 1 + 2 = 3 s and speed 2 gives 1 +
  // 0.5 = 1.5 s. One level serves all three cases, so ends is cleared before each.
  for (const Case c : {Case{1.0f, 2.0}, Case{0.5f, 3.0}, Case{2.0f, 1.5}}) {
    ends.clear();
    if (!fading) Build();
    const double start = tq::Time::TimeSinceStart();
    fading->DoFading(FadingMode::FadeIn, c.speed, 1.0f);
    RunFor(c.total + 0.5);
    ASSERT_EQ(ends.size(), 1u) << "speed " << c.speed;
    EXPECT_NEAR(ends[0] - start, c.total, 0.07) << "speed " << c.speed;
    EXPECT_EQ(overlay->alpha, 1.0f);
    EXPECT_FALSE(overlay->blocksRaycasts) << "opaque, but no longer blocking";
  }
}

TEST_F(FadingTest, AFadeInStartedDuringAFadeOutJumpsToClearAndTheAbandonedFadeNeverEnds) {
  Build();
  fading->DoFading(FadingMode::FadeOut, 1.0f, 1.0f);
  RunFor(1.5);
  ASSERT_GT(overlay->alpha, 0.3f);
  ASSERT_LT(overlay->alpha, 0.7f);
  const double switched = tq::Time::TimeSinceStart();
  // The new fade sets alpha to its own starting value instead of going on from about 0.5, and its
  // hold begins again. Its end is therefore due 2 s after the switch.
  fading->DoFading(FadingMode::FadeIn, 1.0f, 1.0f);
  EXPECT_EQ(overlay->alpha, 0.0f);
  RunFor(0.9);
  EXPECT_EQ(overlay->alpha, 0.0f);
  RunFor(1.5);
  ASSERT_EQ(ends.size(), 1u) << "only the fade-in ends";
  EXPECT_NEAR(ends[0] - switched, 2.0, 0.07);
  EXPECT_EQ(overlay->alpha, 1.0f);
}

TEST_F(FadingTest, AZeroHoldStartsMovingOnTheNextFrame) {
  Build();
  Step();
  fading->DoFading(FadingMode::FadeOut, 1.0f, 0.0f);
  EXPECT_EQ(overlay->alpha, 1.0f);
  Step();
  // One frame of 0.02 s at speed 1 takes 0.02 off the alpha.
  EXPECT_NEAR(overlay->alpha, 0.98f, 1e-5f);
}

TEST_F(FadingTest, DisablingTheFaderAbandonsItsFade) {
  Build();
  fading->DoFadingDo();
  RunFor(1.2);
  // There is no Step between the two calls: switching the object off is enough to drop the fade,
  // and switching it on again does not resume it.
  fading->GetGameObject().SetActive(false);
  fading->GetGameObject().SetActive(true);
  RunFor(3.0);
  EXPECT_TRUE(ends.empty());
}

TEST_F(FadingTest, FadeOutOnLoadRevealsOnceFromTheInitBroadcast) {
  Build(true, true);
  EXPECT_FALSE(overlay->GetGameObject().ActiveSelf()) << "nothing before the start steps";
  Step();
  EXPECT_TRUE(overlay->GetGameObject().ActiveSelf());
  EXPECT_EQ(GameManager::Instance()->m_InitAllBehavior.Count(), 1u);
  RunFor(3.0);
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(FadingTest, FadeOutOnLoadWithInitFromGameManagerOffRevealsOnceFromItsOwnStart) {
  Build(true, false);
  Step();
  EXPECT_TRUE(overlay->GetGameObject().ActiveSelf());
  EXPECT_TRUE(GameManager::Instance()->m_InitAllBehavior.Empty());
  RunFor(3.0);
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(FadingTest, WithoutFadeOutOnLoadTheLevelStartsWithoutAFade) {
  Build(false, true);
  RunFor(3.0);
  EXPECT_FALSE(overlay->GetGameObject().ActiveSelf());
  EXPECT_TRUE(ends.empty());
}

TEST_F(FadingTest, PauseHoldsTheFade) {
  Build();
  fading->DoFadingDo();
  tq::Time::SetTimeScale(0.001f);
  Step(200); // four real seconds, four milliseconds of game time
  EXPECT_EQ(overlay->alpha, 1.0f);
  EXPECT_TRUE(ends.empty());
}

} // namespace
} // namespace game_test
