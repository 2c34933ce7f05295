#pragma once
// Which transform of a model each humanoid bone is (content/avatars/<name>.json or made in code):
//   { "bones": { "Hips": "Armature/Hips", "Spine": "Armature/Hips/Spine", ... } }
// Paths are relative to the object of the controller that uses the avatar. A bone the model
// lacks is left out; clips curves on it then do nothing.

#include "engine/animation/HumanBone.h"
#include "engine/core/Asset.h"
#include "engine/core/Result.h"

#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tq {

class Avatar final : public Asset {
public:
  /// Path of each bone's transform, empty when the model has none.
  std::array<std::string, kHumanBoneCount> paths;

  /// Sets the path of `bone`.
  void Map(HumanBone bone, std::string path) { paths[static_cast<size_t>(bone)] = std::move(path); }
  /// Path of `bone`, empty when unmapped.
  const std::string& PathOf(HumanBone bone) const { return paths[static_cast<size_t>(bone)]; }

  /// Reads an avatar; errors name `source` and the JSON path.
  static Result<std::shared_ptr<Avatar>> Parse(const nlohmann::json& doc, const std::string& source);
  /// Loads content/avatars/<name>.json.
  static Result<std::shared_ptr<Avatar>> LoadFromContent(const std::string& name);
};

} // namespace tq
