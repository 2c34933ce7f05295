#pragma once
// Sound output: an SDL audio device fed from the mixer on SDL's audio thread, or silence.
//
// With no device (none exists, SDL has no audio driver, or Output::Silent for headless runs) it
// says so in one info line and keeps time instead: the mixer is moved on by each frame's real
// delta, so sources end when they would have. One AudioSystem is current at a time (the most
// recently constructed); AudioSource plays through it. Main thread, apart from the device callback.

#include "engine/audio/AudioMixer.h"
#include "engine/core/FrameSystem.h"

#include <cstdint>

namespace tq {

class AudioSystem final : public FrameSystem {
public:
  enum class Output { Device, Silent };
  static constexpr int kOutputRate = 44100;
  static constexpr int kOutputChannels = 2;

  /// Opens the default audio device (Output::Device) or none; becomes the current audio system.
  explicit AudioSystem(Output output = Output::Device);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// True when a device is open and sound is really heard.
  bool HasDevice() const { return m_device != 0; }
  /// Samples per second of the output (the device's, or kOutputRate when silent).
  int OutputRate() const { return m_rate; }
  AudioMixer& Mixer() { return m_mixer; }

  /// Without a device: moves the voices on by the frame's real delta.
  void OnEndFrame(World& world) override;
  /// Pauses the device while the application is paused.
  void OnApplicationPause(World& world, bool paused) override;
  /// Stops every voice and closes the device.
  void OnQuit(World& world) override;

private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);
  void Open();
  void Close();

  AudioMixer m_mixer;
  std::uint32_t m_device = 0;
  int m_rate = kOutputRate;
  int m_channels = kOutputChannels;
  bool m_startedSubsystem = false;
};

} // namespace tq
