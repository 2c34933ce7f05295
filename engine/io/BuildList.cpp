/*
 * Loads the ordered scene list from build.json and finds a scene's index by name. Load stops at
 * the first bad entry and returns an error with its position, so a list it returns holds only
 * unique, non-empty names.
 */
#include "engine/io/BuildList.h"

#include "engine/io/JsonFile.h"
#include "engine/io/Template.h"

#include <fmt/format.h>

namespace tq {

Result<BuildList> BuildList::Load(const std::filesystem::path& contentRoot) {
  const auto file = contentRoot / "build.json";
  auto doc = JsonFile::Read(file);
  if (!doc) return Error{doc.ErrorMessage()};
  const auto& j = doc.Value();
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    return Error{fmt::format("{}: /scenes: expected a list of scene names", file.string())};
  BuildList list;
  list.m_root = contentRoot;
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    const auto& s = j["scenes"][i];
    const std::string name = s.is_string() ? s.get<std::string>() : "";
    // The name becomes part of a file path, so separators and dots are refused: "../x" or
    // "Demo.json" fails. An entry that is not a string arrives here as an empty name and fails
    // too.
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos)
      return Error{fmt::format("{}: /scenes/{}: expected a scene name", file.string(), i)};
    if (list.IndexOf(name) >= 0)
      return Error{fmt::format("{}: /scenes/{}: '{}' is listed twice", file.string(), i, name)};
    list.m_scenes.push_back(name);
  }
  return list;
}

std::string BuildList::EmptyBuildError(const std::filesystem::path& contentRoot) {
  return fmt::format("{}: /scenes: the build lists no scenes", (contentRoot / "build.json").string());
}

int BuildList::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < m_scenes.size(); ++i)
    if (m_scenes[i] == name) return static_cast<int>(i);
  return -1;
}

} // namespace tq
