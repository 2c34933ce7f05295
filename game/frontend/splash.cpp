/*
 * Waits ten seconds in a routine that Start launches, then loads the menu scene; nothing here cuts
 * the wait short.
 */
#include "game/frontend/splash.h"

#include "engine/core/Routine.h"
#include "engine/io/SceneManager.h"
#include "engine/reflect/TypeRegistry.h"

void splash::Start() { StartRoutine(LoadMenu()); }

tq::Routine splash::LoadMenu() {
  co_await tq::WaitForSeconds{kDelay};
  tq::SceneManager::LoadScene(kMenuScene);
}

void splash::Reflect(tq::TypeRegistry& registry) { registry.Register<splash, tq::Behaviour>("splash"); }
