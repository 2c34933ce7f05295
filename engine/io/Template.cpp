/*
 * Reads a template's JSON file and keeps a copy of its root object description, with errors
 * returned to the caller instead of logged.
 */
#include "engine/io/Template.h"

#include "engine/io/Resources.h"

#include <fmt/format.h>
#include <system_error>

namespace tq {

Result<std::shared_ptr<Template>> Template::Parse(const nlohmann::json& doc, std::string file) {
  if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object())
    return Error{fmt::format("{}: /object: a template needs an \"object\"", file)};
  auto t = std::make_shared<Template>();
  t->file = std::move(file);
  // Copied, so the template does not depend on the caller's document. The check above matters
  // because operator[] on a const document requires the key to exist.
  t->object = doc["object"];
  if (doc.contains("name") && doc["name"].is_string()) t->name = doc["name"].get<std::string>();
  return t;
}

Result<std::shared_ptr<Template>> Template::LoadFromContent(const std::string& name) {
  const auto path = Resources::ContentRoot() / "templates" / (name + ".json");
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    // A plain absence gets the short message; other failures, such as denied access, keep the
    // system's reason.
    if (!ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
      return Error{fmt::format("no template named '{}' ({})", name, path.string())};
    return Error{fmt::format("template '{}' ({}): {}", name, path.string(), ec.message())};
  }
  auto doc = JsonFile::Read(path);
  if (!doc) return Error{doc.ErrorMessage()};
  auto t = Parse(doc.Value(), path.string());
  if (t && t.Value()->name.empty()) t.Value()->name = name;
  return t;
}

} // namespace tq
