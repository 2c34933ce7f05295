#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/io/Resources.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

void RegisterAudioTypes() {
  TypeRegistry& registry = TypeRegistry::Get();
  if (!registry.Of<AudioSource>()) {
    registry.Register<AudioSource, Behaviour>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
  }
  // A loader rather than cached entries, so the clips survive Resources::ClearCache.
  Resources::RegisterLoader<AudioClip>([](const std::string& name) { return AudioSynth::Builtin(name); });
}

} // namespace tq
