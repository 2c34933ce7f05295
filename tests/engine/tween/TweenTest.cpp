/*
 * Checks tween components by running a small world step by step and comparing positions, angles
 * and colours with hand-worked values. The fixture registers a TweenSystem with the world, and its
 * MakeTween helper adds linear tweens whose completion and rewind events feed two shared counters.
 * A test starts a tween by hand, steps the world, then reads the object back. The expected numbers
 * rest on a step of 0.02 s, so 50 steps make one second. The last test checks the easing curves
 * alone, without a world.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiImage.h"
#include "tests/support/WorldFixture.h"

#include <glm/gtc/quaternion.hpp>

namespace tq::test {
namespace {

class TweenTest : public WorldFixture {
protected:
  TweenTest() { world.AddSystem(tweens, SystemRank::Tween); }
  // The tweens' listeners write to this fixture's counters, and the world has been given `tweens`;
  // these members die before the base class does. So the objects go first, then the system, while
  // both are still alive.
  ~TweenTest() override {
    world.DestroyAll();
    world.RemoveSystem(tweens);
  }
  Tween& MakeTween(GameObject& go, TweenType type, glm::vec3 to, float duration = 1.0f) {
    Tween& t = go.AddComponent<Tween>();
    t.Type = type;
    t.To = to;
    t.Duration = duration;
    t.EaseType = Ease::Linear;
    // With this off, nothing moves until a test calls Restart or Toggle.
    t.AutoPlay = false;
    t.OnComplete.AddListener([this] { ++completed; });
    t.OnRewind.AddListener([this] { ++rewound; });
    return t;
  }
  static float X(GameObject& go) { return go.GetTransform().LocalPosition().x; }

  TweenSystem tweens;
  int completed = 0;
  int rewound = 0;
};

TEST_F(TweenTest, ForwardsFromTheStartAndBackwardsFromWhereItIsWithTheirOwnEvents) {
  GameObject& door = ActiveScene().CreateObject("Door");
  Tween& tween = MakeTween(door, TweenType::Move, {10, 0, 0});
  Step();
  EXPECT_FLOAT_EQ(X(door), 0.0f); // no autoplay

  tween.Restart();
  Step(25);
  EXPECT_NEAR(X(door), 5.0f, 1e-3f);
  tween.PlayBackwards(); // from the middle, not from the end
  // Going back keeps the pace of the way out: 0.2 s at 10 units a second takes x from 5 to 3.
  Step(10);
  EXPECT_NEAR(X(door), 3.0f, 1e-3f);
  Step(20);
  EXPECT_NEAR(X(door), 0.0f, 1e-4f);
  EXPECT_EQ(rewound, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(tween.IsPlaying());

  tween.Restart();
  // Ten steps more than the 50 needed, so rounding in the step times can't leave the tween just
  // short of its end.
  Step(60);
  EXPECT_NEAR(X(door), 10.0f, 1e-4f);
  EXPECT_EQ(completed, 1);
  Step(10); // finished tweens stay put and fire nothing more
  EXPECT_EQ(completed, 1);
  tween.PlayBackwards();
  Step(60);
  EXPECT_NEAR(X(door), 0.0f, 1e-4f);
  EXPECT_EQ(rewound, 2);
}

TEST_F(TweenTest, RestartWaitsForTheDelayAndFollowsTheEase) {
  GameObject& box = ActiveScene().CreateObject("Box");
  Tween& tween = MakeTween(box, TweenType::Move, {8, 0, 0});
  tween.Delay = 0.5f;
  tween.EaseType = Ease::InQuad;
  tween.Restart();
  // These 25 steps use up the 0.5 s delay, so the box must still be at its start.
  Step(25);
  EXPECT_NEAR(X(box), 0.0f, 1e-4f);
  Step(25); // half the duration: in-quad gives a quarter of the way
  EXPECT_NEAR(X(box), 2.0f, 1e-3f);
}

TEST_F(TweenTest, SeveralTweensOnOneObjectAddUpInsteadOfFighting) {
  GameObject& lid = ActiveScene().CreateObject("Lid");
  lid.GetTransform().SetLocalPosition({1, 0, 0});
  Tween& slide = MakeTween(lid, TweenType::Move, {4, 0, 0});
  // A relative tween takes To as an offset from where the object is: x goes from 1 to 1 + 4 = 5,
  // while the lift adds its 2 to y.
  slide.Relative = true;
  Tween& lift = MakeTween(lid, TweenType::Move, {0, 2, 0});
  lift.Relative = true;
  Tween& turn = MakeTween(lid, TweenType::Rotate, {0, 90, 0});
  slide.Restart();
  lift.Restart();
  turn.Restart();
  Step(60);
  const glm::vec3 p = lid.GetTransform().LocalPosition();
  EXPECT_NEAR(p.x, 5.0f, 1e-3f);
  EXPECT_NEAR(p.y, 2.0f, 1e-3f);
  EXPECT_NEAR(lid.GetTransform().LocalEulerAngles().y, 90.0f, 1e-2f);
  // Something else moving the object meanwhile is not undone by the tween.
  slide.PlayBackwards();
  Step(25);
  // The push comes half way through the slide's return. The 55 steps in all finish that return, so
  // x is back at 1, and z keeps the 3; a tween writing whole positions would wipe it out.
  lid.GetTransform().SetLocalPosition(lid.GetTransform().LocalPosition() + glm::vec3(0, 0, 3));
  Step(30);
  EXPECT_NEAR(lid.GetTransform().LocalPosition().x, 1.0f, 1e-3f);
  EXPECT_NEAR(lid.GetTransform().LocalPosition().z, 3.0f, 1e-3f);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndEndlessOnesNeverComplete) {
  struct Case {
    TweenLoopType type;
    int loops;
    float afterOneAndAHalf; // x after 1.5 s of 1 s loops to 10
    float atEnd;
  };
  // Both kinds are at 5 after 1.5 s, one half way through its second run out and the other half
  // way back, so the position at the end is what tells them apart.
  const Case cases[] = {{TweenLoopType::Restart, 2, 5.0f, 10.0f}, {TweenLoopType::Yoyo, 2, 5.0f, 0.0f}};
  for (const Case& c : cases) {
    GameObject& go = ActiveScene().CreateObject("Looper");
    Tween& tween = MakeTween(go, TweenType::Move, {10, 0, 0});
    tween.Loops = c.loops;
    tween.LoopType = c.type;
    completed = 0;
    tween.Restart();
    Step(75);
    EXPECT_NEAR(X(go), c.afterOneAndAHalf, 1e-3f);
    Step(30);
    EXPECT_NEAR(X(go), c.atEnd, 1e-3f);
    // Completion counts once for the whole run, not once per loop.
    EXPECT_EQ(completed, 1);
  }
  GameObject& spinner = ActiveScene().CreateObject("Spinner");
  Tween& endless = MakeTween(spinner, TweenType::Move, {1, 0, 0});
  endless.Loops = -1;
  endless.LoopType = TweenLoopType::Yoyo;
  completed = 0;
  endless.Restart();
  // Ten seconds, or ten passes of one second.
  Step(500);
  EXPECT_TRUE(endless.IsPlaying());
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, FadesAndTintsAGraphicAndStartsFromFromWhenAsked) {
  GameObject& panel = ActiveScene().CreateObject("Panel");
  auto& image = panel.AddComponent<UiImage>();
  image.color = Color(1, 0, 0, 1);
  Tween& fade = MakeTween(panel, TweenType::Fade, {});
  fade.UseFrom = true;
  fade.FromAlpha = 1.0f;
  fade.ToAlpha = 0.0f;
  fade.Restart();
  Step(25);
  EXPECT_NEAR(image.color.a, 0.5f, 1e-3f);
  Step(30);
  EXPECT_NEAR(image.color.a, 0.0f, 1e-4f);

  Tween& tint = MakeTween(panel, TweenType::Color, {});
  tint.UseFrom = true;
  tint.FromColor = Color(0, 0, 1, 1);
  tint.ToColor = Color(0, 1, 0, 1);
  tint.Restart(); // jumps to the from colour at once
  EXPECT_NEAR(image.color.b, 1.0f, 1e-4f);
  Step(50);
  EXPECT_NEAR(image.color.g, 1.0f, 1e-4f);
  EXPECT_NEAR(image.color.b, 0.0f, 1e-4f);
}

TEST_F(TweenTest, ToggleAlternatesForwardsFromTheStartAndBackwardsFromWhereItIs) {
  GameObject& door = ActiveScene().CreateObject("Door");
  Tween& tween = MakeTween(door, TweenType::Move, {0, 3, 0});
  tween.Toggle(); // forwards
  Step(25);
  tween.Toggle(); // backwards from half way
  EXPECT_TRUE(tween.IsBackwards());
  Step(60);
  EXPECT_EQ(rewound, 1);
  tween.Toggle(); // forwards again, from the start
  Step(60);
  EXPECT_FALSE(tween.IsBackwards());
  EXPECT_NEAR(door.GetTransform().LocalPosition().y, 3.0f, 1e-4f);
  // The first run forwards was turned round half way, so it does not count as completed.
  EXPECT_EQ(completed, 1);
}

TEST(EasingTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  // The loop relies on the Ease values running from 0 to InOutBounce without gaps; a failure
  // prints the value it was at.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    EXPECT_NEAR(Easing::Evaluate(static_cast<Ease>(e), 0.0f), 0.0f, 1e-3f) << e;
    EXPECT_NEAR(Easing::Evaluate(static_cast<Ease>(e), 1.0f), 1.0f, 1e-3f) << e;
  }
  EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::InOutCubic, 0.5f), 0.5f);
  EXPECT_LT(Easing::Evaluate(Ease::InBack, 0.2f), 0.0f);  // pulls back first
  EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.8f), 1.0f); // overshoots
}

} // namespace
} // namespace tq::test
