#pragma once
// The scenes of the build, in build order: content/build.json {"scenes": ["Demo", "Garage", ...]}.
// Scene i is read from content/scenes/<name>.json.

#include "engine/core/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class BuildList {
public:
  static Result<BuildList> Load(const std::filesystem::path& contentRoot);
  /// The error a run and the check command give for a build that lists no scenes.
  static std::string EmptyBuildError(const std::filesystem::path& contentRoot);

  int Count() const { return static_cast<int>(m_scenes.size()); }
  /// Build index of a scene, or -1 when it is not in the build.
  int IndexOf(std::string_view name) const;
  const std::string& NameAt(int index) const { return m_scenes.at(index); }
  std::filesystem::path FileOf(int index) const { return m_root / "scenes" / (m_scenes.at(index) + ".json"); }
  const std::vector<std::string>& Names() const { return m_scenes; }

private:
  std::filesystem::path m_root;
  std::vector<std::string> m_scenes;
};

} // namespace tq
