/*
 * Emits, moves and ages particles on the CPU, and turns them into looks for drawing. Each Update
 * runs one Simulate step: living particles move, expired ones are removed, and then new ones are
 * emitted if the system is playing. Fractions of a particle carry over between steps in
 * m_emitAccumulator. Stop ends only the emission, so particles already born live out their time.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace tq {

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  m_playing = true;
  m_time = 0.0;
  m_emitAccumulator = 0.0;
}

void ParticleSystem::Stop() { m_playing = false; }

void ParticleSystem::Clear() { m_particles.clear(); }

void ParticleSystem::Emit(int count) {
  // A full system drops the remaining particles rather than queueing them, and a count of zero or
  // less emits none.
  for (int i = 0; i < count && static_cast<int>(m_particles.size()) < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  constexpr float kTwoPi = glm::two_pi<float>();
  Particle p;
  const float around = Random::Range(0.0f, kTwoPi);
  // The square root spreads particles evenly over the disc: a draw of 0.25 gives half the radius,
  // and that inner circle holds a quarter of the area.
  const float spread = std::sqrt(Random::Value());
  const glm::vec3 disc{std::cos(around) * shapeRadius * spread, 0.0f, std::sin(around) * shapeRadius * spread};
  const float tilt = glm::radians(std::clamp(coneAngle, 0.0f, 90.0f)) * std::sqrt(Random::Value());
  const float heading = Random::Range(0.0f, kTwoPi);
  const glm::vec3 direction{std::sin(tilt) * std::cos(heading), std::cos(tilt), std::sin(tilt) * std::sin(heading)};
  p.position = disc;
  p.velocity = direction * startSpeed * Random::Range(0.8f, 1.2f);
  // World particles take the object's transform once, at birth, so they stay behind when it moves;
  // local ones are transformed in GetLooks instead.
  if (simulationSpace == ParticleSimulationSpace::World) {
    const Transform& t = GetTransform();
    p.position = t.TransformPoint(p.position);
    p.velocity = t.TransformDirection(p.velocity);
  }
  // The lower bound keeps the lifetime above zero, since GetLooks divides by it.
  p.lifetime = std::max(0.05f, startLifetime * Random::Range(0.85f, 1.15f));
  p.rotation = Random::Range(0.0f, kTwoPi);
  p.spin = Random::Range(-0.6f, 0.6f);
  p.sizeScale = Random::Range(0.8f, 1.2f);
  m_particles.push_back(p);
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0.0f) return;
  const glm::vec3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
  // With drag 0.6 and a step of 0.1 s, 0.94 of the velocity remains. Without the floor at 0, a
  // long step would reverse the motion.
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  for (Particle& p : m_particles) {
    p.age += dt;
    p.velocity = p.velocity * keep + gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  // Removal comes before emission, so expired particles make room under maxParticles in the same
  // step.
  std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!m_playing) return;
  m_time += dt;
  double emitTime = dt;
  if (!looping && m_time >= duration) {
    // Only the part of the step before the end emits: with duration 5, a step of 0.25 s from 4.9
    // to 5.15 counts 0.1 s.
    emitTime = std::max(0.0, dt - (m_time - duration));
    m_playing = false;
  }
  m_emitAccumulator += std::max(0.0, static_cast<double>(emissionRate)) * emitTime;
  // A hair of slack: a float frame delta times a rate lands just under a whole particle.
  const int due = static_cast<int>(m_emitAccumulator + 1e-6);
  // The remainder carries over: at rate 8 and steps of 0.1 s, 0.8 emits none, then 1.6 emits one
  // and leaves 0.6.
  m_emitAccumulator -= due;
  Emit(due);
}

void ParticleSystem::GetLooks(std::vector<ParticleLook>& out) const {
  const Transform& t = GetTransform();
  for (const Particle& p : m_particles) {
    const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // Puffs swell quickly and fade slowly, as smoke does.
    const float grow = 1.0f - (1.0f - life) * (1.0f - life);
    const float fadeIn = std::min(1.0f, life / 0.12f);
    const float fadeOut = 1.0f - life;
    ParticleLook look;
    look.worldPosition = simulationSpace == ParticleSimulationSpace::World ? p.position : t.TransformPoint(p.position);
    look.size = (startSize + (endSize - startSize) * grow) * p.sizeScale;
    look.color = startColor;
    // The product peaks at life 0.12, where it is 0.88 of the start alpha, and is 0 at both birth
    // and death.
    look.color.a = startColor.a * fadeIn * fadeOut;
    look.rotation = p.rotation;
    out.push_back(look);
  }
}

void ParticleSystem::Reflect(TypeRegistry& registry) {
  registry.Register<ParticleSystem, Behaviour>("ParticleSystem")
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("looping", &ParticleSystem::looping)
      .Field("duration", &ParticleSystem::duration)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("endSize", &ParticleSystem::endSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("drag", &ParticleSystem::drag)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("coneAngle", &ParticleSystem::coneAngle)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::Stop)
      .Op("Clear", &ParticleSystem::Clear)
      .Op("Emit", &ParticleSystem::Emit);
}

} // namespace tq
