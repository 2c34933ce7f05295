#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace tq {

void AudioSource::Play() {
  AudioSystem* system = AudioSystem::Current();
  if (!clip) {
    Log::Warning("AudioSource on '{}' has no clip to play", GetGameObject().Name());
    return;
  }
  if (!system) {
    static bool told = false; // one line, not one per sound
    if (!told) Log::Info("audio: no audio system is running, sources stay silent");
    told = true;
    return;
  }
  Stop();
  m_voice = system->Mixer().Play(clip.asset, volume, pitch, loop);
}

void AudioSource::Stop() {
  if (m_voice == 0) return;
  if (AudioSystem* system = AudioSystem::Current()) system->Mixer().Stop(m_voice);
  m_voice = 0;
}

bool AudioSource::IsPlaying() const {
  AudioSystem* system = AudioSystem::Current();
  return system && system->Mixer().IsPlaying(m_voice);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  if (m_voice == 0) return;
  if (AudioSystem* system = AudioSystem::Current()) system->Mixer().SetParameters(m_voice, volume, pitch, loop);
}

} // namespace tq
