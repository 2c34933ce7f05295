/*
 * Reads a small JSON asset that names an object template; Instance asks Resources for it under a
 * fixed name, and Load does the parsing and checking.
 */
#include "game/ads/AddData.h"

#include "engine/io/JsonFile.h"
#include "engine/io/Resources.h"
#include "engine/io/Template.h"

std::shared_ptr<AddData> AddData::Instance() { return tq::Resources::Load<AddData>(kResourceName); }

tq::Result<std::shared_ptr<AddData>> AddData::Load(const std::string& name) {
  const auto file = tq::Resources::ContentRoot() / "ads" / (name + ".json");
  auto doc = tq::JsonFile::Read(file);
  if (!doc) return tq::Error{doc.ErrorMessage()};
  const nlohmann::json& root = doc.Value();
  if (!root.is_object() || !root.contains("Adds") || !root["Adds"].is_string())
    return tq::Error{file.string() + ": /Adds: expected the name of an object template"};
  auto data = std::make_shared<AddData>();
  data->Adds = root["Adds"].get<std::string>();
  // The loaded template is dropped at once: this only proves that the name resolves, so a bad one
  // fails here.
  if (auto t = tq::Template::LoadFromContent(data->Adds); !t)
    return tq::Error{file.string() + ": /Adds: " + t.ErrorMessage()};
  return data;
}
