/*
 * Runs audio sources against the audio system with no usable device, with silent output and on
 * SDL's dummy driver. In the first two cases stepping the world moves the voices on, and with the
 * dummy driver the device's own thread does. Each test adds its system to the world before it
 * starts a source, and removes it again before the local object goes out of scope. Further tests
 * cover sources without a system or clip, the listener's volume and the type registration.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/audio/AudioTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/WorldFixture.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <thread>

using namespace tq;

namespace {

// Runs with SDL_AUDIODRIVER set to `driver` (nullptr: unset) for the life of the object.
class AudioDriver {
public:
  // Changes the environment of the whole process, so it must be constructed before the AudioSystem
  // that is meant to see the driver.
  explicit AudioDriver(const char* driver) {
    // Copied into a string, because the text getenv points to may change with the next setenv or
    // unsetenv.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_old = old;
    if (driver)
      setenv("SDL_AUDIODRIVER", driver, 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }
  ~AudioDriver() {
    // Empty means there was no earlier value to put back.
    if (m_old.empty())
      unsetenv("SDL_AUDIODRIVER");
    else
      setenv("SDL_AUDIODRIVER", m_old.c_str(), 1);
  }

private:
  std::string m_old;
};

class AudioSystemTest : public tq::test::WorldFixture {
protected:
  ~AudioSystemTest() override { world.DestroyAll(); }

  AudioSource& AddSource(std::shared_ptr<AudioClip> clip, bool playOnAwake = false, bool loop = false) {
    GameObject& o = ActiveScene().CreateObject("Speaker");
    // The object stays inactive while the source is set up. Otherwise playOnAwake could act before
    // the clip and the flags are in place; activating it at the end enables a complete source.
    o.SetActive(false);
    auto& source = o.AddComponent<AudioSource>();
    source.clip.asset = std::move(clip);
    source.playOnAwake = playOnAwake;
    source.loop = loop;
    o.SetActive(true);
    return source;
  }
};

TEST_F(AudioSystemTest, WithoutAnAudioDriverItSaysSoOnceAndSourcesStillKeepTime) {
  AudioDriver driver("no-such-driver");
  AudioSystem audio;
  world.AddSystem(audio, SystemRank::Audio);
  EXPECT_FALSE(audio.HasDevice());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
  EXPECT_TRUE(log.Contains("sound is off"));

  AudioSource& click = AddSource(AudioSynth::Click(), true);
  EXPECT_TRUE(click.IsPlaying()) << "playOnAwake starts it when enabled";
  Step(1, 0.02f);
  EXPECT_TRUE(click.IsPlaying());
  Step(1, 0.02f);
  EXPECT_FALSE(click.IsPlaying()) << "a 25 ms click is over after 40 ms";
  // Still the one line from the start: playing and stepping without a device must not log again.
  EXPECT_EQ(log.Lines().size(), 1u) << "no error spam";
  world.RemoveSystem(audio);
}

TEST_F(AudioSystemTest, ASilentRunLoopsForeverAndStopsOnDisable) {
  AudioSystem audio(AudioSystem::Output::Silent);
  world.AddSystem(audio, SystemRank::Audio);
  AudioSource& hum = AddSource(AudioSynth::EngineHum(), false, true);
  EXPECT_FALSE(hum.IsPlaying()) << "playOnAwake off";
  hum.Play();
  // 100 steps of 0.02 s are 2 s, about twice the length of the hum, so only a looping voice is
  // still playing.
  Step(100, 0.02f);
  EXPECT_TRUE(hum.IsPlaying());
  hum.GetGameObject().SetActive(false);
  EXPECT_FALSE(hum.IsPlaying());
  hum.GetGameObject().SetActive(true);
  // Disabling ended the voice for good: enabling again does not resume it, and with playOnAwake
  // off nothing starts a new one.
  EXPECT_FALSE(hum.IsPlaying());
  hum.Play();
  hum.Stop();
  EXPECT_FALSE(hum.IsPlaying());
  world.RemoveSystem(audio);
}

TEST_F(AudioSystemTest, PitchSetAfterPlayReachesTheVoiceOnTheNextFrame) {
  AudioSystem audio(AudioSystem::Output::Silent);
  world.AddSystem(audio, SystemRank::Audio);
  AudioSource& ratchet = AddSource(AudioSynth::Ratchet());
  ratchet.Play();
  ratchet.pitch = 3.0f; // 0.4 s of sound in about 0.13 s
  // Ten steps are 0.2 s. At pitch 1 the 0.4 s clip would still be playing, so its end shows that
  // the new pitch reached the running voice.
  Step(10, 0.02f);
  EXPECT_FALSE(ratchet.IsPlaying());
  world.RemoveSystem(audio);
}

TEST_F(AudioSystemTest, OnTheDummyDriverTheDeviceMixesAndVoicesEnd) {
  AudioDriver driver("dummy");
  AudioSystem audio;
  world.AddSystem(audio, SystemRank::Audio);
  ASSERT_TRUE(audio.HasDevice());
  EXPECT_GT(audio.OutputRate(), 0);
  AudioSource& click = AddSource(AudioSynth::Click());
  click.Play();
  EXPECT_TRUE(click.IsPlaying());
  // The device's thread, not the frame, moves it on here.
  for (int i = 0; i < 200 && click.IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait gives up after 200 sleeps of 10 ms, about 2 s, so a device that never moves on fails
  // here instead of hanging the test.
  EXPECT_FALSE(click.IsPlaying());
  world.RemoveSystem(audio);
}

TEST_F(AudioSystemTest, SourcesWithoutASystemOrAClipSayWhyTheyAreSilent) {
  ASSERT_EQ(world.TryGet<AudioSystem>(), nullptr);
  AudioSource& a = AddSource(AudioSynth::Click());
  a.Play();
  // Played a second time to show that the line about the missing system is not repeated for each
  // call.
  a.Play();
  EXPECT_FALSE(a.IsPlaying());
  AudioSource& b = AddSource(nullptr);
  b.Play();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioSource on 'Speaker' has no clip"));
  // At most one line for the missing system and one for the missing clip.
  EXPECT_LE(log.Lines().size(), 2u) << "one line for the missing system at most";
}

TEST(AudioListener, VolumeIsClampedToZeroToOneAndIgnoresNotANumber) {
  const struct {
    // The order matters for the last case: 7 has just been clamped to 1, so a NaN that is ignored
    // leaves the volume at 1.
    float in, out;
  } cases[] = {{0.4f, 0.4f}, {-1.0f, 0.0f}, {7.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
  for (const auto& c : cases) {
    AudioListener::SetVolume(c.in);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), c.out) << c.in;
  }
  // The volume is static and outlives this test, so it goes back to full for the tests that
  // follow.
  AudioListener::SetVolume(1.0f);
}

TEST(AudioTypes, AudioSourceIsRegisteredWithItsFieldsAndOperations) {
  RegisterAudioTypes();
  // Registered twice on purpose: a repeated call must leave the type usable.
  RegisterAudioTypes();
  const TypeInfo* type = TypeRegistry::Get().Find("AudioSource");
  ASSERT_NE(type, nullptr);
  for (const char* field : {"clip", "volume", "pitch", "loop", "playOnAwake"})
    EXPECT_NE(type->FindField(field), nullptr) << field;
  EXPECT_NE(type->FindOperation("Play", ArgKind::None), nullptr);
  EXPECT_NE(type->FindOperation("Stop", ArgKind::None), nullptr);
  // Without a create function the type could be looked up by name but not built from it.
  EXPECT_NE(type->create, nullptr);
}

} // namespace
