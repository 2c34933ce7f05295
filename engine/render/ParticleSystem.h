#pragma once
// Soft smoke puffs: particles emitted from a small cone around the object's Up axis, simulated on
// the CPU in game time (headless too) and drawn as camera-facing soft billboards that grow and
// fade over their life.

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"

#include <glm/vec3.hpp>
#include <vector>

namespace tq {

enum class ParticleSimulationSpace { Local, World };

struct Particle {
  glm::vec3 position{0.0f}; ///< metres, in the simulation space
  glm::vec3 velocity{0.0f}; ///< metres per second
  float age = 0.0f;         ///< seconds
  float lifetime = 1.0f;    ///< seconds
  float rotation = 0.0f;    ///< radians about the view axis
  float spin = 0.0f;        ///< radians per second
  float sizeScale = 1.0f;   ///< per-particle variation of the size curve
};

/// What one particle looks like this frame, for drawing.
struct ParticleLook {
  glm::vec3 worldPosition{0.0f};
  float size = 0.0f; ///< metres across
  Color color;
  float rotation = 0.0f;
};

class TypeRegistry;

class ParticleSystem final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  bool playOnAwake = true;    ///< Play() when the object becomes active
  bool looping = true;        ///< keep emitting after `duration`
  float duration = 5.0f;      ///< seconds of emission (without looping)
  float emissionRate = 8.0f;  ///< particles per second of game time
  float startLifetime = 2.5f; ///< seconds
  float startSpeed = 0.6f;    ///< metres per second along the emission cone
  float startSize = 0.35f;    ///< metres across at birth
  float endSize = 1.2f;       ///< metres across at the end of life
  Color startColor{0.78f, 0.78f, 0.78f, 0.55f};
  float gravityModifier = -0.04f; ///< times 9.81 m/s² downwards; negative rises
  float drag = 0.6f;              ///< fraction of speed lost per second
  float shapeRadius = 0.1f;       ///< metres: radius of the emitting disc
  float coneAngle = 20.0f;        ///< degrees off the Up axis
  int maxParticles = 200;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;

  /// Starts (or restarts) emitting; particles still alive stay.
  void Play();
  /// Stops emitting; living particles fade out over their remaining life.
  void Stop();
  /// Removes every particle at once.
  void Clear();
  /// Emits `count` particles now (up to maxParticles), playing or not.
  void Emit(int count);

  /// Between Play() and Stop() (or the end of a non-looping run).
  bool IsPlaying() const { return m_playing; }
  /// Emitting this frame.
  bool IsEmitting() const { return m_playing; }
  /// Playing or some particle still alive.
  bool IsAlive() const { return m_playing || !m_particles.empty(); }
  int ParticleCount() const { return static_cast<int>(m_particles.size()); }
  const std::vector<Particle>& Particles() const { return m_particles; }
  /// Seconds since Play().
  float PlayTime() const { return static_cast<float>(m_time); }

  /// Appends how each particle looks now (world position, size, colour) to `out`.
  void GetLooks(std::vector<ParticleLook>& out) const;

  void OnEnable() override;
  void Update() override;

private:
  void Simulate(float dt);
  void EmitOne();

  std::vector<Particle> m_particles;
  bool m_playing = false;
  // Doubles, so emission counts over long runs do not drift from rate x time.
  double m_time = 0.0;
  double m_emitAccumulator = 0.0;
};

} // namespace tq
