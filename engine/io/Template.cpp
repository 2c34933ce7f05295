#include "engine/io/Template.h"

#include "engine/io/Resources.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace tq {

Result<nlohmann::json> ReadJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{fmt::format("{}: cannot be opened", file.string())};
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    return nlohmann::json::parse(buffer.str());
  } catch (const nlohmann::json::parse_error& e) {
    return Error{fmt::format("{}: not valid JSON at byte {}", file.string(), e.byte)};
  }
}

Result<std::shared_ptr<Template>> Template::Parse(const nlohmann::json& doc, std::string file) {
  if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object())
    return Error{fmt::format("{}: /object: a template needs an \"object\"", file)};
  auto t = std::make_shared<Template>();
  t->file = std::move(file);
  t->object = doc["object"];
  if (doc.contains("name") && doc["name"].is_string()) t->name = doc["name"].get<std::string>();
  return t;
}

Result<std::shared_ptr<Template>> Template::LoadFromContent(const std::string& name) {
  const auto path = Resources::ContentRoot() / "templates" / (name + ".json");
  if (!std::filesystem::exists(path)) return Error{fmt::format("no template named '{}' ({})", name, path.string())};
  auto doc = ReadJsonFile(path);
  if (!doc) return Error{doc.ErrorMessage()};
  auto t = Parse(doc.Value(), path.string());
  if (t && t.Value()->name.empty()) t.Value()->name = name;
  return t;
}

} // namespace tq
