#pragma once
// Registers the audio module's component types and the loader of the clips made in code.

namespace tq {

/// Registers AudioSource (fields clip, volume, pitch, loop, playOnAwake; operations Play, Stop)
/// and makes "click", "ratchet" and "engine_hum" loadable as AudioClip resources. Idempotent.
void RegisterAudioTypes();

} // namespace tq
