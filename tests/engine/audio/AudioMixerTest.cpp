/*
 * Checks the mixing of voices with clips of one constant value, so that each expected output
 * sample is plain arithmetic on value, volume and gain. Tests start voices with Play, move them on
 * through MixFrames or Advance, and then ask by voice id which still play. Clips and output both
 * run at 44100 Hz, so at pitch 1 one clip sample lasts one output frame.
 */
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tq;

namespace {

std::shared_ptr<AudioClip> Constant(float value, size_t count, int rate = 44100) {
  auto clip = std::make_shared<AudioClip>();
  clip->samples.assign(count, value);
  clip->sampleRate = rate;
  return clip;
}

std::vector<float> MixFrames(AudioMixer& mixer, int frames, float gain = 1.0f, int channels = 2) {
  // Filled with 99, far outside full scale, so a sample that Mix leaves unwritten shows up in the
  // checks.
  std::vector<float> out(static_cast<size_t>(frames * channels), 99.0f);
  mixer.Mix(out.data(), frames, channels, 44100, gain);
  return out;
}

TEST(AudioMixer, VoicesAddUpScaledByTheirVolumeAndTheGainOnEveryChannel) {
  AudioMixer mixer;
  mixer.Play(Constant(0.5f, 100), 0.5f, 1.0f, false);
  mixer.Play(Constant(-0.2f, 100), 1.0f, 1.0f, false);
  const auto out = MixFrames(mixer, 4, 0.5f);
  // The first voice gives 0.5 × 0.5 = 0.25 and the second -0.2. Their sum of 0.05 at gain 0.5 is
  // 0.025.
  for (float s : out) EXPECT_FLOAT_EQ(s, (0.25f - 0.2f) * 0.5f);
}

TEST(AudioMixer, TheSumIsLimitedToFullScale) {
  AudioMixer mixer;
  for (int i = 0; i < 4; ++i) mixer.Play(Constant(0.6f, 100), 1.0f, 1.0f, false);
  // Four voices of 0.6 add up to 2.4, which must come out as 1.
  for (float s : MixFrames(mixer, 8)) EXPECT_FLOAT_EQ(s, 1.0f);
}

TEST(AudioMixer, AOneShotEndsAfterItsSamplesAndTheRestIsSilence) {
  AudioMixer mixer;
  const auto voice = mixer.Play(Constant(0.5f, 10), 1.0f, 1.0f, false);
  const auto out = MixFrames(mixer, 16, 1.0f, 1);
  // With one channel, out[i] is frame i: the ten samples fill 0 to 9, and silence starts at 10.
  EXPECT_FLOAT_EQ(out[8], 0.5f);
  EXPECT_FLOAT_EQ(out[10], 0.0f);
  EXPECT_FLOAT_EQ(out[15], 0.0f);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(AudioMixer, PitchChangesHowFastAClipIsReadAndLoopsGoOn) {
  AudioMixer mixer;
  const auto fast = mixer.Play(Constant(0.5f, 100), 1.0f, 2.0f, false);
  const auto looped = mixer.Play(Constant(0.1f, 30), 1.0f, 1.0f, true);
  // At pitch 2, 49 frames read 98 of the 100 samples, and two more frames pass the end. The looped
  // clip has only 30 samples and has wrapped by then.
  MixFrames(mixer, 49, 1.0f, 1);
  EXPECT_TRUE(mixer.IsPlaying(fast));
  MixFrames(mixer, 2, 1.0f, 1);
  EXPECT_FALSE(mixer.IsPlaying(fast)) << "twice the speed, half the frames";
  EXPECT_TRUE(mixer.IsPlaying(looped));
  for (float s : MixFrames(mixer, 100, 1.0f, 1)) EXPECT_FLOAT_EQ(s, 0.1f);
}

TEST(AudioMixer, StopAndParameterChangesTakeEffectOnTheNextMix) {
  AudioMixer mixer;
  const auto a = mixer.Play(Constant(0.5f, 1000), 1.0f, 1.0f, false);
  const auto b = mixer.Play(Constant(0.25f, 1000), 1.0f, 1.0f, false);
  mixer.Stop(a);
  mixer.SetParameters(b, 2.0f, 1.0f, false); // volume clamps to 1
  EXPECT_FALSE(mixer.IsPlaying(a));
  for (float s : MixFrames(mixer, 4)) EXPECT_FLOAT_EQ(s, 0.25f);
  mixer.SetParameters(b, 0.0f, 1.0f, false);
  for (float s : MixFrames(mixer, 4)) EXPECT_FLOAT_EQ(s, 0.0f);
  // A voice at volume 0 goes on playing unheard; only Stop or the end of its clip finishes it.
  EXPECT_TRUE(mixer.IsPlaying(b));
}

TEST(AudioMixer, AdvanceEndsVoicesOnTimeWithoutMixing) {
  AudioMixer mixer;
  const auto oneSecond = mixer.Play(Constant(0.5f, 44100), 1.0f, 1.0f, false);
  const auto looped = mixer.Play(Constant(0.5f, 4410), 1.0f, 1.0f, true);
  mixer.Advance(0.99, 44100);
  EXPECT_TRUE(mixer.IsPlaying(oneSecond));
  // The total is now 1.01 s, just past the clip's 44100 samples. The looped clip lasts 0.1 s and
  // has wrapped many times.
  mixer.Advance(0.02, 44100);
  EXPECT_FALSE(mixer.IsPlaying(oneSecond));
  EXPECT_TRUE(mixer.IsPlaying(looped));
}

TEST(AudioMixer, EmptyClipsAndVoiceZeroAreNeverPlaying) {
  AudioMixer mixer;
  // Voice id 0 stands for no voice, so a caller can keep the result of a failed Play and still ask
  // about it.
  EXPECT_EQ(mixer.Play(nullptr, 1.0f, 1.0f, false), 0u);
  EXPECT_EQ(mixer.Play(Constant(0.5f, 0), 1.0f, 1.0f, false), 0u);
  EXPECT_FALSE(mixer.IsPlaying(0));
  for (float s : MixFrames(mixer, 4)) EXPECT_FLOAT_EQ(s, 0.0f);
}

} // namespace
