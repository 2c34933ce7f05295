/*
 * Runs a smoke emitter through a whole World in fixed frames and counts or inspects its particles.
 * The fixture seeds the random numbers and sets up an emitter of ten puffs a second that live five
 * seconds; a test then plays, stops or reconfigures it and steps game time. Expected counts follow
 * from rate times seconds, limited by duration, lifetime and cap.
 */
#include "engine/render/ParticleSystem.h"

#include "RenderTestScene.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq::test {
namespace {

class Smoke : public RenderFixture {
protected:
  // The object stays inactive until the fields are set, because activation is what reads
  // `playOnAwake`. Setting it on an active object would come too late.
  ParticleSystem& AddSmoke(bool playOnAwake = false) {
    Random::Seed(7);
    GameObject& go = ActiveScene().CreateObject("Exhaust");
    go.SetActive(false);
    auto& smoke = go.AddComponent<ParticleSystem>();
    smoke.playOnAwake = playOnAwake;
    smoke.emissionRate = 10.0f;
    smoke.startLifetime = 5.0f;
    go.SetActive(true);
    return smoke;
  }
  // Whole seconds of game time in 0.05 s frames, so emission counts come out exact.
  void Seconds(float seconds) { Step(static_cast<int>(std::lround(seconds / 0.05f)), 0.05f); }
};

// After Stop, 1 + 5 = 6 seconds pass, longer than the lifetime of 5, so even the youngest puff is
// gone.
TEST_F(Smoke, EmitsAtItsRateWhilePlayingAndStopsEmittingAfterStop) {
  ParticleSystem& smoke = AddSmoke();
  Seconds(1.0f);
  EXPECT_EQ(smoke.ParticleCount(), 0) << "not playing yet";
  smoke.Play();
  EXPECT_TRUE(smoke.IsPlaying());
  Seconds(1.0f);
  EXPECT_EQ(smoke.ParticleCount(), 10);
  Seconds(1.0f);
  EXPECT_EQ(smoke.ParticleCount(), 20);

  smoke.Stop();
  EXPECT_FALSE(smoke.IsPlaying());
  Seconds(1.0f);
  EXPECT_EQ(smoke.ParticleCount(), 20) << "living puffs stay, no new ones";
  EXPECT_TRUE(smoke.IsAlive());
  Seconds(5.0f);
  EXPECT_EQ(smoke.ParticleCount(), 0) << "every puff has outlived its lifetime";
  EXPECT_FALSE(smoke.IsAlive());
}

TEST_F(Smoke, PlayOnAwakeStartsWhenTheObjectBecomesActive) {
  ParticleSystem& smoke = AddSmoke(true);
  EXPECT_TRUE(smoke.IsPlaying());
  Seconds(0.5f);
  EXPECT_EQ(smoke.ParticleCount(), 5);
}

TEST_F(Smoke, RunsOnGameTime) {
  ParticleSystem& smoke = AddSmoke(true);
  Time::SetTimeScale(0.0f);
  Seconds(2.0f);
  EXPECT_EQ(smoke.ParticleCount(), 0);
  Time::SetTimeScale(0.5f);
  Seconds(2.0f);
  EXPECT_EQ(smoke.ParticleCount(), 10) << "two real seconds at half speed are one game second";
  // The time scale is global, so it is put back for the tests that follow.
  Time::SetTimeScale(1.0f);
}

TEST_F(Smoke, ANonLoopingRunEndsAfterItsDuration) {
  ParticleSystem& smoke = AddSmoke();
  smoke.looping = false;
  smoke.duration = 0.5f;
  smoke.Play();
  Seconds(2.0f);
  EXPECT_EQ(smoke.ParticleCount(), 5);
  EXPECT_FALSE(smoke.IsPlaying());
}

// Three emitted plus 30 from three seconds would make 33, and none expires within that time, so
// the cap is what holds the count at 12.
TEST_F(Smoke, EmitAndClearAndTheParticleCap) {
  ParticleSystem& smoke = AddSmoke();
  smoke.maxParticles = 12;
  smoke.Emit(3);
  EXPECT_EQ(smoke.ParticleCount(), 3) << "Emit works while stopped";
  smoke.Play();
  Seconds(3.0f);
  EXPECT_EQ(smoke.ParticleCount(), 12);
  smoke.Clear();
  EXPECT_EQ(smoke.ParticleCount(), 0);
}

// One puff is looked at twice, aged 0.5 s and 4 s, both below its lifetime of 5.
TEST_F(Smoke, PuffsRiseGrowAndFade) {
  ParticleSystem& smoke = AddSmoke();
  smoke.GetTransform().SetPosition({2, 0, 0});
  smoke.Emit(1);
  std::vector<ParticleLook> young, old;
  Seconds(0.5f);
  smoke.GetLooks(young);
  Seconds(3.5f);
  smoke.GetLooks(old);
  ASSERT_EQ(young.size(), 1u);
  ASSERT_EQ(old.size(), 1u);
  EXPECT_GT(old[0].worldPosition.y, young[0].worldPosition.y);
  EXPECT_NEAR(young[0].worldPosition.x, 2.0f, 1.0f) << "emitted at the object";
  EXPECT_GT(old[0].size, young[0].size);
  EXPECT_LT(old[0].color.a, young[0].color.a);
}

TEST_F(Smoke, SceneEventListsCanPlayAndStopIt) {
  ParticleSystem& smoke = AddSmoke();
  EXPECT_TRUE(TypeRegistry::Get().InvokeByName(smoke, "Play"));
  EXPECT_TRUE(smoke.IsPlaying());
  EXPECT_TRUE(TypeRegistry::Get().InvokeByName(smoke, "Stop"));
  EXPECT_FALSE(smoke.IsPlaying());
}

TEST_F(Smoke, LivingPuffsAreHandedToTheBackendBackToFront) {
  AddCamera({0, 1, -5}, {0, 1, 0});
  ParticleSystem& smoke = AddSmoke(true);
  Seconds(2.0f);
  const auto& looks = View().particles;
  ASSERT_EQ(looks.size(), static_cast<size_t>(smoke.ParticleCount()));
  // The camera looks along +Z, so farther puffs have larger z and the list may not rise; the small
  // tolerance absorbs rounding.
  for (size_t i = 1; i < looks.size(); ++i) EXPECT_GE(looks[i - 1].worldPosition.z + 1e-4f, looks[i].worldPosition.z);
}

} // namespace
} // namespace tq::test
