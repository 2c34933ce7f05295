#pragma once
// The voices that are playing and how they add up into the output.
//
// The main thread starts, changes and stops voices; the audio device's thread calls Mix. Both sides
// take one mutex for the short time they touch the voice list (a mix of a few voices takes
// microseconds), which keeps the hand-off simple and correct. Without a device the owner calls
// Advance instead, so voices still end on time and IsPlaying stays truthful.

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tq {

class AudioMixer {
public:
  using VoiceId = std::uint64_t; ///< unique in the process; 0 is never a voice

  /// Starts `clip` from its beginning; volume 0..1, pitch as a speed factor (0..3).
  VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop);
  /// Updates a playing voice (no effect once it has ended).
  void SetParameters(VoiceId voice, float volume, float pitch, bool loop);
  void Stop(VoiceId voice);
  void StopAll();
  bool IsPlaying(VoiceId voice) const;
  std::size_t VoiceCount() const;

  /// Audio thread: writes `frames` interleaved frames of `channels` channels at `rate` Hz into
  /// `out` (overwriting it): every voice summed, times `gain`, limited to -1..1.
  void Mix(float* out, int frames, int channels, int rate, float gain);
  /// Moves every voice on by `seconds` as if mixed at `rate` Hz, dropping those that end.
  void Advance(double seconds, int rate);

private:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0.0; // in clip samples
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
  };
  static double Step(const Voice& v, int rate);
  // Moves the voice on by `samples` clip samples; false once a one-shot voice has ended.
  static bool Move(Voice& v, double samples);

  mutable std::mutex m_mutex;
  std::vector<Voice> m_voices;
};

} // namespace tq
