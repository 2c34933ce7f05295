/*
 * Keeps the screen size inside the running world, so each world has its own. The getters fall back
 * to 1280x720 at 96 dpi when no world runs or Set has not been called in it.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tq {
namespace {
struct ScreenSize {
  int width = 1280;
  int height = 720;
  float dpi = 96.0f;
};

const ScreenSize& Read() {
  static const ScreenSize kDefault;
  const World* world = World::TryRunning();
  const ScreenSize* size = world ? world->TryGet<ScreenSize>() : nullptr;
  return size ? *size : kDefault;
}
} // namespace

int Screen::Width() { return Read().width; }
int Screen::Height() { return Read().height; }
float Screen::Dpi() { return Read().dpi; }

void Screen::Set(int width, int height, float dpi) {
  World* world = World::TryRunning();
  if (!world) {
    Log::Error("Screen.Set: no world is running, so there is no screen to size");
    return;
  }
  ScreenSize& size = world->Ensure<ScreenSize>();
  // Zero or negative sizes become 1, so Set never stores an empty screen: 0x600 is kept as 1x600.
  size.width = width > 0 ? width : 1;
  size.height = height > 0 ? height : 1;
  size.dpi = dpi > 0 ? dpi : 96.0f;
}

} // namespace tq
