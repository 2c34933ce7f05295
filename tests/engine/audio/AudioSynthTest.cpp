/*
 * Checks that the generated built-in clips are usable as sound: level, length, centring, a smooth
 * loop and a quiet end. The parameterised test runs once per named clip with that clip's own
 * length limits, while the others call the synth functions directly. The last test goes through
 * Resources to check that the clips are found by name and shared.
 */
#include "engine/audio/AudioSynth.h"

#include "engine/audio/AudioTypes.h"
#include "engine/core/World.h"
#include "engine/io/Resources.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

using namespace tq;

namespace {

struct ClipCase {
  std::string name;
  // Both limits are inclusive.
  float minSeconds, maxSeconds;
};

class BuiltinClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(BuiltinClipTest, IsAudibleWithinFullScaleAndCentred) {
  const ClipCase& c = GetParam();
  auto clip = AudioSynth::Builtin(c.name);
  ASSERT_TRUE(clip) << clip.ErrorMessage();
  const AudioClip& a = *clip.Value();
  ASSERT_FALSE(a.samples.empty());
  EXPECT_EQ(a.sampleRate, 44100);
  EXPECT_GE(a.Length(), c.minSeconds);
  EXPECT_LE(a.Length(), c.maxSeconds);
  float peak = 0.0f;
  for (float s : a.samples) {
    ASSERT_TRUE(std::isfinite(s));
    peak = std::max(peak, std::fabs(s));
  }
  EXPECT_LE(peak, 0.8f) << "headroom for several sounds at once";
  EXPECT_GE(peak, 0.3f) << "loud enough to hear";
  // The start value 0.0 makes the sum a double, which keeps rounding small over tens of thousands
  // of samples.
  const double mean = std::accumulate(a.samples.begin(), a.samples.end(), 0.0) / static_cast<double>(a.samples.size());
  EXPECT_LT(std::fabs(mean), 0.02) << "no offset that would thump";
  // Generates the clip a second time and compares it sample by sample, so the synthesis must be
  // fully deterministic.
  EXPECT_EQ(AudioSynth::Builtin(c.name).Value()->samples, a.samples) << "the same every run";
}

// The last argument names each test after its clip, so clip names here must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Clips, BuiltinClipTest,
                         ::testing::Values(ClipCase{"click", 0.01f, 0.05f}, ClipCase{"ratchet", 0.2f, 1.0f},
                                           ClipCase{"engine_hum", 0.9f, 1.1f}),
                         [](const auto& info) { return info.param.name; });

TEST(BuiltinClips, TheEngineHumJoinsSeamlesslyWhenLooped) {
  const auto hum = AudioSynth::EngineHum();
  const auto& s = hum->samples;
  float largestStep = 0.0f;
  for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
  // When looped, the last sample is followed by the first. That jump may be no larger than the
  // largest step between neighbours inside the clip.
  EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
}

TEST(BuiltinClips, ShortSoundsFadeOutBeforeTheyEnd) {
  for (const auto& clip : {AudioSynth::Click(), AudioSynth::Ratchet()}) {
    const auto& s = clip->samples;
    EXPECT_LT(std::fabs(s.back()), 0.01f) << "no click at the cut";
  }
}

TEST(BuiltinClips, AreResourcesByNameEvenAfterTheCacheIsCleared) {
  World world;
  RegisterAudioTypes();
  // With the cache empty, the load below has to find the clip by its name instead of returning one
  // that was already loaded.
  Resources::ClearCache();
  auto ratchet = Resources::Load<AudioClip>("ratchet");
  ASSERT_NE(ratchet, nullptr);
  EXPECT_EQ(ratchet->name, "ratchet");
  // Compares pointers: a second load must return the same object, not an equal copy.
  EXPECT_EQ(Resources::Load<AudioClip>("ratchet"), ratchet) << "loaded once and shared";
  // This overload returns a result with an error message, where the typed one above gives a plain
  // pointer.
  auto missing = Resources::Load(std::type_index(typeid(AudioClip)), "trumpet");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.ErrorMessage().find("no audio clip named 'trumpet' (there are: click, ratchet, engine_hum)"),
            std::string::npos)
      << missing.ErrorMessage();
}

} // namespace
