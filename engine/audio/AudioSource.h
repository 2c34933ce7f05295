#pragma once
// Plays a clip through the current AudioSystem.
//
// With playOnAwake it starts whenever it is enabled (its object activated); disabling or
// destroying it stops it. Changes to volume, pitch and loop reach a playing voice each frame.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"
#include "engine/reflect/AssetRef.h"

namespace tq {

class TypeRegistry;

class AudioSource : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  AssetRef<AudioClip> clip;
  float volume = 1.0f; ///< 0..1, times the listener's volume
  float pitch = 1.0f;  ///< playback speed, 0..3 (2 = an octave up and half as long)
  bool loop = false;
  bool playOnAwake = true;

  /// Starts the clip from the beginning (restarts it when playing). Warns when there is no clip.
  void Play();
  /// Stops the clip at once.
  void Stop();
  /// True from Play until the clip ends (never, when looping) or Stop.
  bool IsPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

private:
  AudioMixer::VoiceId m_voice = 0;
};

} // namespace tq
