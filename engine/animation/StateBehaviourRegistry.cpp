/*
 * Builds state behaviours from JSON by looking up a factory under the spec's type name and letting
 * the reflection codec fill the new object's fields. The load context passed to the codec answers
 * each request for a scene object or an asset with an error.
 */
#include "engine/animation/StateBehaviourRegistry.h"

#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/LoadContext.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

// Behaviour fields hold plain values: a controller asset is shared and knows no scene objects.
class BehaviourLoadContext final : public LoadContext {
public:
  Result<Object*> ResolveReference(const nlohmann::json&, const TypeInfo*) override {
    return Error{"a state behaviour cannot refer to scene objects"};
  }
  Result<Object*> ResolveTarget(std::string_view) override {
    return Error{"a state behaviour cannot refer to scene objects"};
  }
  Result<std::shared_ptr<Asset>> ResolveAsset(std::type_index, const std::string&) override {
    return Error{"a state behaviour cannot refer to other assets"};
  }
};

} // namespace

// The map is built on the first call, so Register works however early it runs.
std::map<std::string, StateBehaviourRegistry::Factory>& StateBehaviourRegistry::Factories() {
  static std::map<std::string, Factory> factories;
  return factories;
}

Result<std::unique_ptr<StateMachineBehaviour>> StateBehaviourRegistry::Create(const nlohmann::json& spec) {
  if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string())
    return Error{"/type: expected the name of a state-behaviour type"};
  const auto name = spec["type"].get<std::string>();
  auto it = Factories().find(name);
  if (it == Factories().end()) return Error{fmt::format("/type: no state-behaviour type \"{}\"", name)};
  Made made = it->second.make();
  // The spec is const, so a copy loses the type key, which picks the factory and is not a field.
  nlohmann::json fields = spec;
  fields.erase("type");
  BehaviourLoadContext ctx;
  // On failure, made goes out of scope and frees the half-filled behaviour.
  if (auto r = codec::ReadRecord(fields, it->second.type, made.fields, ctx); !r) return Error{r.ErrorMessage()};
  return std::move(made.behaviour);
}

} // namespace tq
