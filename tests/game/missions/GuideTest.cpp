/*
 * Covers when a guide appears and when it goes away, with a level, the stored preferences and
 * injected input. CheckGuide decides by the integer stored under the guide's prefs key: with
 * nothing stored it shows the object and stores 1, and with 1 stored it hides it. Guides that
 * share a key therefore share one showing. A shown guide then leaves in the frame that sees a new
 * left click or touch.
 */
#include "game/missions/Guide.h"

#include "engine/input/InputSystem.h"
#include "engine/io/PlayerPrefs.h"
#include "tests/game/LevelFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

class GuideTest : public LevelFixture {
protected:
  GuideTest() { world.AddSystem(input, tq::SystemRank::Input); }
  // The input system is a member here and is destroyed before the base fixture's world, so the
  // world must let go of it first.
  ~GuideTest() override { world.RemoveSystem(input); }

  // The object starts hidden by default, so a test that finds it shown knows CheckGuide did it.
  Guide& AddGuide(const std::string& name, const std::string& key, bool active = false) {
    Guide& g = NewSceneObject<Guide>(name);
    g.prefs = key;
    g.GetGameObject().SetActive(active);
    return g;
  }
  bool Shown(const Guide& g) const { return g.GetGameObject().ActiveSelf(); }

  tq::InputSystem input;
};

TEST_F(GuideTest, ShownTheFirstTimeAndRecordedAtOnce) {
  Guide& g = AddGuide("WheelHint", "wheel");
  RunLevel();
  g.CheckGuide();
  EXPECT_TRUE(Shown(g));
  EXPECT_EQ(tq::PlayerPrefs::GetInt("wheel"), 1) << "counts as shown before it is dismissed";
  g.CheckGuide();
  EXPECT_FALSE(Shown(g)) << "the second time it hides";
}

TEST_F(GuideTest, AKeyFromAnEarlierRunKeepsItHidden) {
  tq::PlayerPrefs::SetInt("glow", 1);
  Guide& g = AddGuide("OilHint", "glow", true);
  RunLevel();
  g.CheckGuide();
  EXPECT_FALSE(Shown(g));
}

TEST_F(GuideTest, TwoGuidesWithTheSameKeyShowOnlyTheFirstChecked) {
  Guide& a = AddGuide("A", "speed");
  Guide& b = AddGuide("B", "speed");
  RunLevel();
  // B was added last but is checked first: the order of the checks decides, not the order of
  // creation.
  b.CheckGuide();
  a.CheckGuide();
  EXPECT_TRUE(Shown(b));
  EXPECT_FALSE(Shown(a));
}

TEST_F(GuideTest, ClearingThePreferencesShowsItAgain) {
  Guide& g = AddGuide("WheelHint", "wheel");
  RunLevel();
  g.CheckGuide();
  // This second check hides the guide, so the last one can only show it because the key was wiped.
  g.CheckGuide();
  tq::PlayerPrefs::DeleteAll();
  g.CheckGuide();
  EXPECT_TRUE(Shown(g));
}

TEST_F(GuideTest, AnyClickOrTouchHidesAShownGuide) {
  Guide& g = AddGuide("WheelHint", "wheel");
  RunLevel();
  g.CheckGuide();
  Step(3);
  EXPECT_TRUE(Shown(g)) << "no input yet";
  input.InjectMouseButton(0, true);
  Step();
  EXPECT_FALSE(Shown(g));

  // Set up again for the touch: with the key gone and the button released, the guide shows once
  // more and outlives a frame without input.
  tq::PlayerPrefs::DeleteAll();
  input.InjectMouseButton(0, false);
  Step();
  g.CheckGuide();
  Step();
  ASSERT_TRUE(Shown(g));
  const int finger = input.InjectTouchBegin({200.0f, 300.0f});
  Step();
  EXPECT_FALSE(Shown(g));
  input.InjectTouchEnd(finger, {200.0f, 300.0f});
  Step();
}

TEST_F(GuideTest, ARightClickOrAHeldButtonDoesNotDismiss) {
  Guide& g = AddGuide("WheelHint", "wheel");
  RunLevel();
  // The press lands a frame before the guide shows, so only a held button is left to see.
  input.InjectMouseButton(0, true);
  Step();
  g.CheckGuide(); // shown while the button is still held from before
  input.InjectMouseButton(1, true);
  Step(3);
  EXPECT_TRUE(Shown(g));
}

TEST_F(GuideTest, AGuideWithoutAKeyShowsAndSaysItCannotRemember) {
  Guide& g = AddGuide("Nameless", "");
  RunLevel();
  g.CheckGuide();
  EXPECT_TRUE(Shown(g));
  EXPECT_TRUE(log.Contains(tq::LogLevel::Error, "no prefs key"));
}

} // namespace
} // namespace game_test
