/*
 * Computes short sounds from sines, decays and noise, and finds them by name. Each builder sizes a
 * buffer, adds its tones and passes it to MakeClip, which scales the loudest sample to a chosen
 * peak, so amplitudes before that count only relative to each other. Clips are built afresh on
 * each call, with a newly seeded Noise where one is used, so repeated calls give equal samples.
 */
#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <numbers>

namespace tq {

namespace {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A fixed-seed noise source, so every run makes the same sounds.
class Noise {
public:
  float Next() {
    m_state = m_state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly; divided by 2^23 they span 0 to just under 2, hence -1
    // to just under 1.
    return static_cast<float>(m_state >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }

private:
  std::uint32_t m_state = 0x2545F491u;
};

std::shared_ptr<AudioClip> MakeClip(std::vector<float> samples, float peak) {
  float loudest = 0.0f;
  for (float s : samples) loudest = std::max(loudest, std::fabs(s));
  // An all-zero buffer stays as it is, avoiding a division by zero. A loudest sample of 1.5 with
  // peak 0.6 scales by 0.4.
  if (loudest > 0.0f)
    for (float& s : samples) s *= peak / loudest;
  auto clip = std::make_shared<AudioClip>();
  clip->samples = std::move(samples);
  return clip;
}

// A struck-metal tick: a short noise burst through a ringing tone, quick attack, exponential decay.
void AddTick(std::vector<float>& out, size_t start, float amplitude, float toneHz, float decaySeconds, Noise& noise) {
  // `start` must lie within the buffer, or the unsigned subtraction wraps. After eight decay times
  // the tone is down to about 0.0003, so it can be cut there.
  const size_t length = std::min(out.size() - start, static_cast<size_t>(decaySeconds * 8.0f * kRate));
  for (size_t i = 0; i < length; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Ramps the tone in over 0.5 ms; the noise skips this ramp and gives the strike its edge.
    const float attack = std::min(1.0f, t / 0.0005f);
    const float envelope = attack * std::exp(-t / decaySeconds);
    const float noiseEnvelope = std::exp(-t / (decaySeconds * 0.3f));
    // Adds rather than assigns, since ticks may overlap.
    out[start + i] += amplitude * (envelope * std::sin(kTwoPi * toneHz * t) + 0.5f * noiseEnvelope * noise.Next());
  }
}

} // namespace

std::shared_ptr<AudioClip> AudioSynth::Click() {
  Noise noise;
  std::vector<float> samples(static_cast<size_t>(0.025f * kRate), 0.0f);
  AddTick(samples, 0, 1.0f, 2200.0f, 0.003f, noise);
  return MakeClip(std::move(samples), 0.6f);
}

std::shared_ptr<AudioClip> AudioSynth::Ratchet() {
  Noise noise;
  std::vector<float> samples(static_cast<size_t>(0.4f * kRate), 0.0f);
  const int ticks = 10;
  for (int i = 0; i < ticks; ++i) {
    // The last tick starts at 9 * 0.038 = 0.342 s and its longer layer lasts 8 * 6 = 48 ms, ending
    // at 0.39 s, inside the buffer.
    const size_t start = static_cast<size_t>(static_cast<float>(i) * 0.038f * kRate);
    const float amplitude = i % 2 == 0 ? 1.0f : 0.8f; // pawl and spring alternate
    // One noise source runs through all ticks, so their bursts differ.
    AddTick(samples, start, amplitude, 3200.0f, 0.004f, noise);
    AddTick(samples, start, amplitude * 0.5f, 1400.0f, 0.006f, noise);
  }
  return MakeClip(std::move(samples), 0.7f);
}

std::shared_ptr<AudioClip> AudioSynth::EngineHum() {
  // Whole-hertz partials over exactly one second: the last sample runs straight into the first.
  constexpr float kFundamental = 45.0f;
  constexpr float kFiring = 15.0f;
  constexpr float kPartials[] = {1.0f, 0.55f, 0.35f, 0.22f, 0.12f, 0.07f};
  std::vector<float> samples(static_cast<size_t>(kRate), 0.0f);
  for (size_t i = 0; i < samples.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    float s = 0.0f;
    for (size_t h = 0; h < std::size(kPartials); ++h)
      s +=
          kPartials[h] * std::sin(kTwoPi * kFundamental * static_cast<float>(h + 1) * t + static_cast<float>(h) * 0.7f);
    // The loudness swings between 0.7 and 1.0 fifteen times a second, a whole number, so the loop
    // still joins.
    samples[i] = s * (0.85f + 0.15f * std::sin(kTwoPi * kFiring * t));
  }
  return MakeClip(std::move(samples), 0.5f);
}

const std::vector<std::string>& AudioSynth::BuiltinNames() {
  // Must be kept in step with the comparisons in Builtin, whose error message prints this list.
  static const std::vector<std::string> names = {"click", "ratchet", "engine_hum"};
  return names;
}

Result<std::shared_ptr<AudioClip>> AudioSynth::Builtin(std::string_view name) {
  if (name == "click") return Click();
  if (name == "ratchet") return Ratchet();
  if (name == "engine_hum") return EngineHum();
  return Error{fmt::format("no audio clip named '{}' (there are: {})", name, fmt::join(BuiltinNames(), ", "))};
}

} // namespace tq
