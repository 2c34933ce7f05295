#pragma once
// The --check command: loads every scene and template of the content folder and reports every
// error with its file and JSON path.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tq {

struct ContentCheckReport {
  int scenes = 0;
  int templates = 0;
  std::vector<std::string> errors;
};

class Scene;

/// A check of the game's own over a loaded scene of the build: appends an error per problem,
/// each naming `file` and the object.
using SceneCheck = std::function<void(const Scene& scene, const std::string& file, std::vector<std::string>& errors)>;

/// Checks the content folder; `sceneChecks` run over every scene of the build that loads.
ContentCheckReport CheckContent(const std::filesystem::path& contentRoot,
                                const std::vector<SceneCheck>& sceneChecks = {});

} // namespace tq
