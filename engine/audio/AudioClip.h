#pragma once
// A sound: mono float samples in -1..1 at a sample rate (44.1 kHz for the clips made in code).
// Shared by every source that plays it; its samples are not changed once it has been played.

#include "engine/core/Asset.h"

#include <vector>

namespace tq {

class AudioClip : public Asset {
public:
  static constexpr int kSampleRate = 44100;

  std::vector<float> samples; ///< mono, -1..1
  int sampleRate = kSampleRate;

  /// Seconds of sound.
  float Length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
  }
};

} // namespace tq
