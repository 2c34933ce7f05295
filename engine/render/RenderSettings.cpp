#include "engine/render/RenderSettings.h"

namespace tq {
namespace {
struct Settings {
  Color ambientSky{0.42f, 0.45f, 0.52f};
  Color ambientGround{0.22f, 0.20f, 0.18f};
  Color skyZenith{0.28f, 0.45f, 0.72f};
  Color skyHorizon{0.72f, 0.80f, 0.88f};
};
Settings& Current() {
  static Settings settings;
  return settings;
}
} // namespace

Color RenderSettings::AmbientSky() { return Current().ambientSky; }
Color RenderSettings::AmbientGround() { return Current().ambientGround; }
void RenderSettings::SetAmbient(Color sky, Color ground) {
  Current().ambientSky = sky;
  Current().ambientGround = ground;
}
Color RenderSettings::SkyZenith() { return Current().skyZenith; }
Color RenderSettings::SkyHorizon() { return Current().skyHorizon; }
void RenderSettings::SetSky(Color zenith, Color horizon) {
  Current().skyZenith = zenith;
  Current().skyHorizon = horizon;
}
void RenderSettings::Reset() { Current() = Settings{}; }

} // namespace tq
