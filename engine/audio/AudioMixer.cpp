/*
 * Sums the playing voices into interleaved float output, resampling each clip to the output rate
 * on the way. Play appends a voice and returns its id, by which SetParameters, Stop and IsPlaying
 * find it again. Mix and Advance both move voices through Step and Move, so heard and merely timed
 * voices end by the same rule. The voice list is touched only under m_mutex; Step and Move take no
 * lock and rely on their callers holding it.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tq {

namespace {

// Shared by all mixers and atomic because Play draws an id before it locks. Counting from 1 keeps
// 0 free for "no voice".
std::atomic<AudioMixer::VoiceId> g_nextVoice{1};

// std::clamp would pass NaN through, and one NaN voice would spoil the whole sum.
float ClampVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
float ClampPitch(float p) { return std::isnan(p) ? 1.0f : std::clamp(p, 0.0f, 3.0f); }

} // namespace

AudioMixer::VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) {
  // Mix reads s[0] and Move divides by the length, so an empty clip must never enter the list.
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
  Voice v;
  v.id = g_nextVoice++;
  v.clip = std::move(clip);
  v.volume = ClampVolume(volume);
  v.pitch = ClampPitch(pitch);
  v.loop = loop;
  std::lock_guard lock(m_mutex);
  m_voices.push_back(std::move(v));
  return m_voices.back().id;
}

void AudioMixer::SetParameters(VoiceId voice, float volume, float pitch, bool loop) {
  std::lock_guard lock(m_mutex);
  for (Voice& v : m_voices)
    if (v.id == voice) {
      v.volume = ClampVolume(volume);
      v.pitch = ClampPitch(pitch);
      v.loop = loop;
    }
}

void AudioMixer::Stop(VoiceId voice) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_voices, [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::StopAll() {
  std::lock_guard lock(m_mutex);
  m_voices.clear();
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
  if (voice == 0) return false;
  std::lock_guard lock(m_mutex);
  return std::any_of(m_voices.begin(), m_voices.end(), [voice](const Voice& v) { return v.id == voice; });
}

std::size_t AudioMixer::VoiceCount() const {
  std::lock_guard lock(m_mutex);
  return m_voices.size();
}

double AudioMixer::Step(const Voice& v, int rate) {
  // A 22050 Hz clip at pitch 2 into 44100 Hz output gives 2 * 22050 / 44100 = 1 clip sample per
  // frame.
  return static_cast<double>(v.pitch) * static_cast<double>(v.clip->sampleRate) / static_cast<double>(rate);
}

bool AudioMixer::Move(Voice& v, double samples) {
  const double length = static_cast<double>(v.clip->samples.size());
  v.position += samples;
  if (v.position < length) return true;
  if (!v.loop) return false;
  // Keeps the overshoot, even across several rounds: length 100 and position 250 continue at 50.
  v.position = std::fmod(v.position, length);
  return true;
}

void AudioMixer::Mix(float* out, int frames, int channels, int rate, float gain) {
  // Voices are added onto this silence. Filling before the rate check means a rate of 0 still
  // leaves silence in the buffer.
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels, 0.0f);
  if (rate <= 0 || channels <= 0) return;
  std::lock_guard lock(m_mutex);
  for (Voice& v : m_voices) {
    const std::vector<float>& s = v.clip->samples;
    const size_t n = s.size();
    const double step = Step(v, rate);
    bool alive = true;
    for (int f = 0; f < frames && alive; ++f) {
      // Linear interpolation between neighbouring samples; a loop reads across its seam.
      const size_t i = static_cast<size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(i));
      // The last sample of a one-shot slides towards 0 instead of reading past the end.
      const float next = i + 1 < n ? s[i + 1] : (v.loop ? s[0] : 0.0f);
      const float value = (s[i] + (next - s[i]) * frac) * v.volume;
      for (int c = 0; c < channels; ++c) out[f * channels + c] += value;
      alive = Move(v, step);
    }
    // Erasing here would upset the loop over m_voices, so an empty clip marks the voice for
    // removal below.
    if (!alive) v.clip.reset();
  }
  std::erase_if(m_voices, [](const Voice& v) { return !v.clip; });
  // Limiting comes after the gain: a sum of 1.5 at gain 0.5 passes as 0.75, unclipped.
  for (int i = 0; i < frames * channels; ++i) out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
}

void AudioMixer::Advance(double seconds, int rate) {
  if (seconds <= 0.0 || rate <= 0) return;
  std::lock_guard lock(m_mutex);
  const double frames = seconds * rate;
  // The rate cancels out: half a second of a 44100 Hz clip at pitch 1 is 22050 samples at any
  // rate.
  std::erase_if(m_voices, [&](Voice& v) { return !Move(v, frames * Step(v, rate)); });
}

} // namespace tq
