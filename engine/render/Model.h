#pragma once
// A named mesh composed of builder parts, loaded from content/models/<name>.json and shared by
// every MeshFilter that names it:  {"shapes": [<ShapeRecipe>, ...]}

#include "engine/core/Asset.h"
#include "engine/core/Result.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tq {

class Model : public Asset {
public:
  /// The built mesh; shared, so copy it before changing it.
  std::shared_ptr<Mesh> mesh;

  /// Reads content/models/<name>.json; the error names the file and the JSON path.
  static Result<std::shared_ptr<Model>> LoadFromContent(const std::string& name);
  /// Builds a model from a parsed document; `source` names it in errors.
  static Result<std::shared_ptr<Model>> Parse(const nlohmann::json& doc, const std::string& source);
};

} // namespace tq
