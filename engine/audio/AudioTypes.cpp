#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/io/Resources.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

void RegisterAudioTypes() {
  TypeRegistry& registry = TypeRegistry::Get();
  if (!registry.Of<AudioSource>()) {
    AudioSource::Reflect(registry);
  }
  // A loader rather than cached entries, so the clips survive Resources::ClearCache.
  Resources::RegisterLoader<AudioClip>([](const std::string& name) { return AudioSynth::Builtin(name); });
}

} // namespace tq
