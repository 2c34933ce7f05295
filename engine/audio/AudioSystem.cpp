#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <SDL.h>

namespace tq {

AudioSystem::AudioSystem(Output output) {
  if (output == Output::Device)
    Open();
  else
    Log::Info("audio: silent run, no device opened");
}

AudioSystem::~AudioSystem() { Close(); }

void AudioSystem::Open() {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Info("audio: no audio driver ({}), sound is off", SDL_GetError());
      return;
    }
    m_startedSubsystem = true;
  }
  // Opening when the driver lists no device only makes the sound library print its own errors.
  if (SDL_GetNumAudioDevices(0) == 0) {
    Log::Info("audio: no output device ({}), sound is off", SDL_GetCurrentAudioDriver());
    // The subsystem stays up for the process: quitting it waits for the driver's device-watching
    // thread (up to a tenth of a second, on the way to the first frame), and it holds nothing.
    m_startedSubsystem = false;
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = kOutputChannels;
  want.samples = 1024;
  want.callback = &AudioSystem::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  m_device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (m_device == 0) {
    Log::Info("audio: the output device could not be opened ({}), sound is off", SDL_GetError());
    m_startedSubsystem = false; // kept, as above
    return;
  }
  m_rate = have.freq;
  m_channels = have.channels;
  Log::Info("audio: {} at {} Hz, {} channel{}", SDL_GetCurrentAudioDriver(), m_rate, m_channels,
            m_channels == 1 ? "" : "s");
  SDL_PauseAudioDevice(m_device, 0);
}

void AudioSystem::Close() {
  if (m_device != 0) {
    SDL_CloseAudioDevice(m_device); // waits for a running callback
    m_device = 0;
  }
  if (m_startedSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_startedSubsystem = false;
  }
  m_rate = kOutputRate;
}

void AudioSystem::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto* system = static_cast<AudioSystem*>(self);
  const int frames = bytes / static_cast<int>(sizeof(float)) / system->m_channels;
  system->m_mixer.Mix(reinterpret_cast<float*>(stream), frames, system->m_channels, system->m_rate,
                      AudioListener::Volume());
}

void AudioSystem::OnEndFrame(World& world) {
  if (m_device == 0) m_mixer.Advance(world.GetClock().unscaledDeltaTime, m_rate);
}

void AudioSystem::OnApplicationPause(World&, bool paused) {
  if (m_device != 0) SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}

void AudioSystem::OnQuit(World&) {
  m_mixer.StopAll();
  Close();
}

} // namespace tq
