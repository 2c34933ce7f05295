/*
 * Turns a JSON list of builder parts into one shared mesh. LoadFromContent reads the file and
 * hands the document to Parse, which checks its layout, decodes the parts, validates each one and
 * only then builds. The first failure in Parse returns an error that starts with the source, so no
 * half-built model gets out.
 */
#include "engine/render/Model.h"

#include "engine/io/JsonFile.h"
#include "engine/io/Resources.h"
#include "engine/io/Template.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/ShapeRecipe.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

// Model files hold plain values only: no object references, no other assets.
class ModelLoadContext final : public LoadContext {
public:
  Result<Object*> ResolveReference(const nlohmann::json&, const TypeInfo*) override {
    return Error{"a model file cannot refer to scene objects"};
  }
  Result<Object*> ResolveTarget(std::string_view) override {
    return Error{"a model file cannot refer to scene objects"};
  }
  Result<std::shared_ptr<Asset>> ResolveAsset(std::type_index, const std::string&) override {
    return Error{"a model file cannot refer to other assets"};
  }
};

} // namespace

Result<std::shared_ptr<Model>> Model::LoadFromContent(const std::string& name) {
  const auto file = Resources::ContentRoot() / "models" / (name + ".json");
  auto doc = JsonFile::Read(file);
  if (!doc) return Error{doc.ErrorMessage()};
  auto model = Parse(doc.Value(), file.string());
  // Parse knows no asset name and calls the mesh "Model", so the real name is set here.
  if (model) model.Value()->mesh->SetName(name);
  return model;
}

Result<std::shared_ptr<Model>> Model::Parse(const nlohmann::json& doc, const std::string& source) {
  // This test has to come before the doc["shapes"] lookup below: on a const document that operator
  // must not be given a missing key.
  if (!doc.is_object() || !doc.contains("shapes"))
    return Error{fmt::format("{}: expected an object with a \"shapes\" list", source)};
  for (const auto& [key, value] : doc.items())
    if (key != "shapes") return Error{fmt::format("{}: /{}: unknown key (expected shapes)", source, key)};
  std::vector<ShapeRecipe> shapes;
  ModelLoadContext ctx;
  if (auto r = FieldCodec<std::vector<ShapeRecipe>>::Read(shapes, doc["shapes"], ctx); !r)
    return Error{fmt::format("{}: {}", source, codec::Nest("/shapes", r.ErrorMessage()).message)};
  if (shapes.empty()) return Error{fmt::format("{}: /shapes: a model needs at least one shape", source)};
  // The index becomes part of the error path, so a fault in the third part is reported under
  // /shapes/2.
  for (size_t i = 0; i < shapes.size(); ++i)
    if (auto r = shapes[i].Validate(); !r) return Error{fmt::format("{}: /shapes/{}{}", source, i, r.ErrorMessage())};
  auto model = std::make_shared<Model>();
  model->mesh = std::make_shared<Mesh>(ShapeRecipe::BuildAll(shapes, "Model"));
  return model;
}

} // namespace tq
