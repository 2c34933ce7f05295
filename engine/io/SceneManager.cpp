/*
 * Turns a scene name or build index into a scene and hands it to the world, either within one call
 * or in stages. The static calls find the running world's manager, check the request against the
 * build list and pass on a valid index. The direct path builds the whole scene before it returns,
 * while the asynchronous one queues an operation in m_loads that OnInput steps once per frame.
 * Except in RunNow, the world is asked to switch only at the end of the frame.
 */
#include "engine/io/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneLoader.h"

namespace tq {
namespace {
SceneManager* Running() { return World::RunningService<SceneManager>(); }

void LogNotInBuild(std::string_view what) {
  Log::Error("Scene '{}' couldn't be loaded because it is not in the build (content/build.json)", what);
}
} // namespace

SceneManager::SceneManager(World& world, BuildList build) : m_world(world), m_build(std::move(build)) {}

// Expects an index already checked against the build list. A failure is logged here, so callers
// only have to test for null.
std::unique_ptr<Scene> SceneManager::BuildNow(int index) {
  auto scene = SceneLoader::LoadFile(m_build.FileOf(index), m_build.NameAt(index), index);
  if (!scene) {
    Log::Error("Scene '{}' could not be loaded:\n{}", m_build.NameAt(index), scene.ErrorMessage());
    return nullptr;
  }
  return std::move(scene.Value());
}

bool SceneManager::LoadIndex(int index) {
  auto scene = BuildNow(index);
  if (!scene) return false;
  m_world.SwitchSceneAtEndOfFrame(std::move(scene));
  return true;
}

// Checks the range itself because, unlike LoadIndex, it is public and can be handed any number.
bool SceneManager::RunNow(int index) {
  if (index < 0 || index >= m_build.Count()) {
    LogNotInBuild(std::to_string(index));
    return false;
  }
  auto scene = BuildNow(index);
  if (!scene) return false;
  m_world.RunScene(std::move(scene));
  return true;
}

bool SceneManager::LoadScene(std::string_view name) {
  SceneManager* manager = Running();
  // Without a running manager the index becomes -1, so that case takes the error exit below and
  // the null pointer is not dereferenced.
  const int index = manager ? manager->m_build.IndexOf(name) : -1;
  if (index < 0) {
    LogNotInBuild(name);
    return false;
  }
  return manager->LoadIndex(index);
}

bool SceneManager::LoadScene(int buildIndex) {
  SceneManager* manager = Running();
  if (!manager || buildIndex < 0 || buildIndex >= manager->m_build.Count()) {
    LogNotInBuild(std::to_string(buildIndex));
    return false;
  }
  return manager->LoadIndex(buildIndex);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadIndexAsync(int index) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->m_sceneName = m_build.NameAt(index);
  op->m_loader = std::make_unique<SceneLoader>(m_build.FileOf(index), m_build.NameAt(index), index);
  m_loads.push_back(op);
  return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  SceneManager* manager = Running();
  const int index = manager ? manager->m_build.IndexOf(name) : -1;
  if (index < 0) {
    LogNotInBuild(name);
    return nullptr;
  }
  return manager->LoadIndexAsync(index);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  SceneManager* manager = Running();
  if (!manager || buildIndex < 0 || buildIndex >= manager->m_build.Count()) {
    LogNotInBuild(std::to_string(buildIndex));
    return nullptr;
  }
  return manager->LoadIndexAsync(buildIndex);
}

Scene& SceneManager::GetActiveScene() { return World::Running().ActiveScene(); }

int SceneManager::SceneCountInBuild() {
  const SceneManager* manager = Running();
  return manager ? manager->m_build.Count() : 0;
}

void SceneManager::OnInput(World& world) {
  for (size_t i = 0; i < m_loads.size(); ++i) {
    // This copy of the shared pointer keeps the operation alive after the erase below, so
    // Complete() can still be called on it.
    auto op = m_loads[i];
    SceneLoader& loader = *op->m_loader;
    if (loader.Step()) {
      op->SetProgress(loader.Progress());
      continue;
    }
    if (loader.Failed()) {
      std::string joined;
      for (const auto& e : loader.GetErrors()) joined += "\n" + e;
      Log::Error("Scene '{}' could not be loaded:{}", op->m_sceneName, joined);
      op->m_failed = true;
    } else if (op->Progress() < 0.9f) {
      op->SetProgress(0.9f); // every stage done: the switch comes with the next frame
      continue;
    } else {
      world.SwitchSceneAtEndOfFrame(loader.TakeScene());
    }
    // Failed loads end here as well as successful ones, so completion alone does not mean that the
    // scene switches; Failed() tells the two apart.
    op->m_loader.reset();
    m_loads.erase(m_loads.begin() + static_cast<long>(i));
    // The next entry has moved into slot i. At i = 0 the unsigned value wraps to its maximum and
    // ++i brings it back to 0.
    --i;
    op->Complete();
  }
}

} // namespace tq
