#pragma once
// Loading the scenes of the build by name or build index, at once or over several frames.
// A load replaces the running scene at the end of the frame; objects marked to survive stay.

#include "engine/core/AsyncOperation.h"
#include "engine/core/FrameSystem.h"
#include "engine/io/BuildList.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class Scene;
class SceneLoader;

/// A scene load in progress: Progress() rises to 0.9 while the file is read, built and resolved,
/// then IsDone(); the scene switches at the end of the frame in which it is done.
class SceneLoadOperation : public AsyncOperation {
public:
  const std::string& SceneName() const { return m_sceneName; }
  /// True when the scene file could not be built (its errors were logged; nothing changed).
  bool Failed() const { return m_failed; }

private:
  friend class SceneManager;
  std::string m_sceneName;
  bool m_failed = false;
  std::unique_ptr<SceneLoader> m_loader;
};

class SceneManager final : public FrameSystem {
public:
  /// Loads the scenes of `build` into `world`.
  SceneManager(World& world, BuildList build);

  // The static entry points act on the running world's scene manager.
  /// Builds the scene now and switches to it at the end of the frame. A scene outside the build or
  /// a broken file logs an error and changes nothing; returns false then.
  static bool LoadScene(std::string_view name);
  static bool LoadScene(int buildIndex);
  /// Starts a load over several frames; nullptr (and an error logged) when the scene is not in
  /// the build.
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
  /// The running scene.
  static Scene& GetActiveScene();
  static int SceneCountInBuild();

  const BuildList& Build() const { return m_build; }
  /// Builds scene `index` and runs it at once (start-up).
  bool RunNow(int buildIndex);

  /// Advances the asynchronous loads, one stage each per frame.
  void OnInput(World& world) override;

private:
  bool LoadIndex(int index);
  std::shared_ptr<SceneLoadOperation> LoadIndexAsync(int index);
  std::unique_ptr<Scene> BuildNow(int index);

  World& m_world;
  BuildList m_build;
  std::vector<std::shared_ptr<SceneLoadOperation>> m_loads;
};

} // namespace tq
