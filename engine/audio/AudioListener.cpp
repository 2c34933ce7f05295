#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tq {

namespace {
std::atomic<float> g_volume{1.0f}; // read by the audio thread on every mix
} // namespace

void AudioListener::SetVolume(float volume) {
  if (std::isnan(volume)) return;
  g_volume.store(std::clamp(volume, 0.0f, 1.0f));
}

float AudioListener::Volume() { return g_volume.load(); }

} // namespace tq
