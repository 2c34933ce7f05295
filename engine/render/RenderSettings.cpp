#include "engine/render/RenderSettings.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tq {
namespace {
struct Settings {
  Color ambientSky{0.42f, 0.45f, 0.52f};
  Color ambientGround{0.22f, 0.20f, 0.18f};
  Color skyZenith{0.28f, 0.45f, 0.72f};
  Color skyHorizon{0.72f, 0.80f, 0.88f};
};

// Each world lights its own scenes; without a world the defaults hold.
const Settings& Read() {
  static const Settings kDefaults;
  const World* world = World::TryRunning();
  const Settings* settings = world ? world->TryGet<Settings>() : nullptr;
  return settings ? *settings : kDefaults;
}

// Without a world there is nothing to light: the change is logged and dropped.
Settings* Write() {
  if (World* world = World::TryRunning()) return &world->Ensure<Settings>();
  Log::Error("RenderSettings: no world is running; the change is dropped");
  return nullptr;
}
} // namespace

Color RenderSettings::AmbientSky() { return Read().ambientSky; }
Color RenderSettings::AmbientGround() { return Read().ambientGround; }

void RenderSettings::SetAmbient(Color sky, Color ground) {
  if (Settings* settings = Write()) {
    settings->ambientSky = sky;
    settings->ambientGround = ground;
  }
}

Color RenderSettings::SkyZenith() { return Read().skyZenith; }
Color RenderSettings::SkyHorizon() { return Read().skyHorizon; }

void RenderSettings::SetSky(Color zenith, Color horizon) {
  if (Settings* settings = Write()) {
    settings->skyZenith = zenith;
    settings->skyHorizon = horizon;
  }
}

void RenderSettings::Reset() {
  if (World* world = World::TryRunning()) world->Ensure<Settings>() = Settings{};
}

} // namespace tq
