/*
 * Walks the active scene and then the persistent one, parents before their children, and ends the
 * whole walk as soon as a visit returns true.
 */
#include "game/core/SceneSearch.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace {
bool WalkObject(tq::GameObject& object, const std::function<bool(tq::GameObject&)>& visit) {
  // Returning here also skips the children, so an inactive or dying object hides its whole
  // subtree.
  if (!object.ActiveSelf() || object.IsDestroyPending()) return false;
  if (visit(object)) return true;
  for (const auto& child : object.Children())
    if (WalkObject(*child, visit)) return true;
  return false;
}
} // namespace

void SceneSearch::Walk(const std::function<bool(tq::GameObject&)>& visit) {
  if (!tq::World::TryRunning()) return;
  tq::World& world = tq::World::Running();
  for (tq::Scene* scene : {&world.ActiveScene(), &world.PersistentScene()}) {
    if (!scene->IsRunning()) continue;
    for (const auto& root : scene->Roots())
      if (WalkObject(*root, visit)) return;
  }
}
