/*
 * Turns the running world into a JSON document and writes it to a file. Build makes one entry per
 * scene, and AddObject walks each root's tree, appending every object to one flat list in which
 * the path carries the hierarchy. Write serialises that document and hands it to AtomicFile.
 */
#include "engine/app/WorldDump.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"
#include "engine/reflect/TypeRegistry.h"

#include <nlohmann/json.hpp>
#include <string>

namespace tq {
namespace {

nlohmann::json Vec(const glm::vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

std::string TypeName(const Component& component) {
  // Transform is answered before the registry is asked, so its name does not depend on
  // registration.
  if (dynamic_cast<const Transform*>(&component)) return "Transform";
  if (const TypeInfo* info = TypeRegistry::Get().TypeOf(component)) return info->name;
  return "(unregistered)";
}

void AddObject(const GameObject& object, const std::string& parentPath, nlohmann::json& out) {
  // A root has an empty parent path and is listed by its bare name; WheelFL below Car becomes
  // "Car/WheelFL". Siblings with the same name share a path, so paths are not unique keys.
  const std::string path = parentPath.empty() ? object.Name() : parentPath + "/" + object.Name();
  const Transform& t = object.GetTransform();
  nlohmann::json entry = {{"path", path},
                          {"activeSelf", object.ActiveSelf()},
                          {"activeInHierarchy", object.ActiveInHierarchy()},
                          {"tag", object.Tag()},
                          {"layer", object.Layer()},
                          {"position", Vec(t.Position())},
                          {"rotation", Vec(t.EulerAngles())},
                          {"scale", Vec(t.LossyScale())}};
  nlohmann::json components = nlohmann::json::array();
  for (const auto& c : object.Components()) {
    // The enabled flag belongs to Behaviour, so other components fail the cast and are written as
    // true.
    const auto* behaviour = dynamic_cast<const Behaviour*>(c.get());
    components.push_back({{"type", TypeName(*c)}, {"enabled", behaviour ? behaviour->Enabled() : true}});
  }
  entry["components"] = std::move(components);
  // The entry is added before the recursion, which puts a parent ahead of its children.
  out.push_back(std::move(entry));
  for (const auto& child : object.Children()) AddObject(*child, path, out);
}

nlohmann::json SceneEntry(const Scene& scene) {
  nlohmann::json objects = nlohmann::json::array();
  for (const auto& root : scene.Roots()) AddObject(*root, "", objects);
  return {{"name", scene.Name()}, {"objects", std::move(objects)}};
}

} // namespace

nlohmann::json WorldDump::Build(const World& world) {
  World& w = const_cast<World&>(world); // the scene accessors are not const; nothing is changed
  nlohmann::json scenes = nlohmann::json::array();
  scenes.push_back(SceneEntry(w.ActiveScene()));
  // The active scene is listed even when empty, the persistent one when it has roots, so readers
  // should expect one or two scenes.
  if (!w.PersistentScene().Roots().empty()) scenes.push_back(SceneEntry(w.PersistentScene()));
  return {{"frame", world.GetClock().frameCount}, {"scenes", std::move(scenes)}};
}

Result<void> WorldDump::Write(const World& world, const std::filesystem::path& file) {
  return AtomicFile::Write(file, Build(world).dump(2) + "\n");
}

} // namespace tq
