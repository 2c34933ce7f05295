/*
 * Turns an avatar document into a table from humanoid bone to transform path. LoadFromContent
 * reads the JSON file and hands it to Parse, which stops at the first problem and returns an error
 * naming the source and the JSON path. A partly filled avatar is therefore not handed out.
 */
#include "engine/animation/Avatar.h"

#include "engine/io/Resources.h"
#include "engine/io/Template.h"
#include "engine/reflect/FieldCodec.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tq {

Result<std::shared_ptr<Avatar>> Avatar::Parse(const nlohmann::json& doc, const std::string& source) {
  if (!doc.is_object()) return Error{fmt::format("{}: expected an object, got {}", source, codec::Describe(doc))};
  auto avatar = std::make_shared<Avatar>();
  for (const auto& [key, value] : doc.items())
    if (key != "bones") return Error{fmt::format("{}: /{}: unknown key (expected bones)", source, key)};
  // The contains test comes first because operator[] on a const JSON object needs the key to
  // exist.
  if (!doc.contains("bones") || !doc["bones"].is_object())
    return Error{fmt::format("{}: /bones: expected an object of bone paths", source)};
  for (const auto& [name, path] : doc["bones"].items()) {
    auto bone = HumanBoneFromName(name);
    if (!bone)
      return Error{fmt::format("{}: /bones/{}: not a humanoid bone (Hips, Spine, LeftUpperArm, ...)", source, name)};
    if (!path.is_string() || path.get<std::string>().empty())
      return Error{
          fmt::format("{}: /bones/{}: expected a transform path, got {}", source, name, codec::Describe(path))};
    avatar->Map(*bone, path.get<std::string>());
  }
  // Hips is the one required bone; any other may be left out, and its path then stays empty.
  if (avatar->PathOf(HumanBone::Hips).empty())
    return Error{fmt::format("{}: /bones/Hips: every avatar maps the hips", source)};
  return avatar;
}

Result<std::shared_ptr<Avatar>> Avatar::LoadFromContent(const std::string& name) {
  const auto file = Resources::ContentRoot() / "avatars" / (name + ".json");
  auto doc = ReadJsonFile(file);
  if (!doc) return Error{doc.ErrorMessage()};
  return Parse(doc.Value(), file.string());
}

} // namespace tq
