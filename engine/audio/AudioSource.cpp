/*
 * Ties a component to one mixer voice, remembered by id in m_voice, where 0 means there is none to
 * control. Enabling can start the voice, Update passes it the current fields and disabling stops
 * it. The audio system is looked up anew on each call and may be absent.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {
namespace {
AudioSystem* SystemOf(const AudioSource& source) {
  World* world = source.GetWorld();
  return world ? world->TryGet<AudioSystem>() : nullptr;
}
} // namespace

void AudioSource::Play() {
  AudioSystem* system = SystemOf(*this);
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
  // Without this the old voice would play on with its id overwritten, out of reach of Stop.
  Stop();
  m_voice = system->Mixer().Play(clip.asset, volume, pitch, loop);
}

void AudioSource::Stop() {
  if (m_voice == 0) return;
  if (AudioSystem* system = SystemOf(*this)) system->Mixer().Stop(m_voice);
  m_voice = 0;
}

bool AudioSource::IsPlaying() const {
  AudioSystem* system = SystemOf(*this);
  // Asks the mixer because m_voice keeps its id after a clip ends by itself.
  return system && system->Mixer().IsPlaying(m_voice);
}

void AudioSource::OnEnable() {
  // Checking the clip here avoids Play's warning for sources left empty.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  if (m_voice == 0) return;
  if (AudioSystem* system = SystemOf(*this)) system->Mixer().SetParameters(m_voice, volume, pitch, loop);
}

void AudioSource::Reflect(TypeRegistry& registry) {
  registry.Register<AudioSource, Behaviour>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop);
}

} // namespace tq
