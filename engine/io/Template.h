#pragma once
// An object template: one object tree in a JSON file (content/templates/<name>.json) that scenes
// place with overrides and code instantiates as "<name>(Clone)".

#include "engine/core/Asset.h"
#include "engine/core/Result.h"
#include "engine/io/JsonFile.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace tq {

class Template : public Asset {
public:
  /// The file it came from (named in errors).
  std::string file;
  /// The template's root object description.
  nlohmann::json object;

  /// Reads content/templates/<name>.json: {"name": "...", "object": {...}}.
  static Result<std::shared_ptr<Template>> LoadFromContent(const std::string& name);
  /// Parses a template document; `file` is used in error messages.
  static Result<std::shared_ptr<Template>> Parse(const nlohmann::json& doc, std::string file);
};

} // namespace tq
