/*
 * Remembers whether the game wants the screen kept on and passes that to SDL's screen saver
 * switch.
 */
#include "engine/platform/KeepAwake.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <SDL.h>

namespace tq {

KeepAwake* KeepAwake::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<KeepAwake>() : nullptr;
}

void KeepAwake::SetNeverSleep(bool neverSleep) {
  m_neverSleep = neverSleep;
  Log::Debug("Screen: {}", neverSleep ? "never sleeps" : "sleeps as the system decides");
  // The wish is stored before this return, so NeverSleep() reports it in headless runs too.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return; // headless: no screen to keep awake
  if (neverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

} // namespace tq
