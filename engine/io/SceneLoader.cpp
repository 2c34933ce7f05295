/*
 * Turns scene and template JSON into game objects in two passes. The first creates objects and
 * components and queues each component's JSON fields; the second reads those fields into the
 * components, once every object exists, so a reference may point to something further down the
 * file. One Build holds the scene, queue and errors of a single load, and errors are collected
 * rather than stopping at the first. Whole-file loading, template checks and instantiation run
 * both passes in one call, while Step spreads reading, building and field resolving over three
 * calls.
 */
#include "engine/io/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/JsonFile.h"
#include "engine/io/Resources.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/LoadContext.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <set>

namespace tq {

using nlohmann::json;

namespace {

// A file's naming scope: scene roots, or one template copy whose root is `root`.
struct Scope {
  // Names the file in error messages, so a fault inside a template is reported against the
  // template's file and not the scene that uses it.
  std::string file;
  Scene* scene = nullptr;
  GameObject* root = nullptr; // template copies only
  // The root's name as the template file gives it. References inside the template keep using it
  // after a copy is renamed, for example to "Car(Clone)".
  std::string rootName;
  bool isTemplate = false;
};

// One component's JSON fields, waiting for the second pass. The component and JSON pointers are
// not owned: the scene and the source document must both outlive the queue. The scope is shared
// because it has to last after the function that built the objects has returned.
struct PendingFields {
  Component* component = nullptr;
  const TypeInfo* type = nullptr;
  const json* fields = nullptr;
  std::shared_ptr<Scope> scope;
  std::string pointer;
};

const std::set<std::string> kObjectKeys = {"name",     "tag",   "layer",      "active",  "position",
                                           "rotation", "scale", "components", "children"};
const std::set<std::string> kTemplateKeys = {"template", "name",  "tag",        "layer",    "active",  "position",
                                             "rotation", "scale", "components", "children", "override"};
// Neither "template" nor "override" is accepted here, since an override changes an object that has
// already been built.
const std::set<std::string> kOverrideObjectKeys = {"name",     "tag",   "layer",      "active",  "position",
                                                   "rotation", "scale", "components", "children"};
constexpr int kMaxTemplateDepth = 16;

} // namespace

struct SceneLoader::Build {
  std::unique_ptr<Scene> scene;
  std::vector<PendingFields> pending;
  std::vector<std::shared_ptr<Template>> templates; // keeps the JSON the pending fields point into
  // Names of the templates being built right now, outermost first; used to notice a template that
  // contains itself.
  std::vector<std::string> templateStack;
  Errors errors;

  // Only records the error and returns, so callers must skip the bad part themselves. An entry
  // here makes the load fail as a whole, even though building goes on to find more errors.
  void Fail(const std::string& file, const std::string& pointer, const std::string& message) {
    errors.push_back(fmt::format("{}: {}: {}", file, pointer.empty() ? "/" : pointer, message));
  }

  // A value of the wrong type that a check missed is still an error naming the file, not an abort.
  template <typename F> void Guarded(const std::string& file, F&& work) {
    Result<void> done = JsonFile::Decode(file, [&]() -> Result<void> {
      work();
      return {};
    });
    if (!done) errors.push_back(done.ErrorMessage());
  }

  // Sets only the properties present in the JSON and leaves the others as they are. That is why it
  // serves new objects, template copies and overrides alike: a copy that gives only "position"
  // keeps the template's rotation and scale. A bad value is reported and the old one stays.
  void ApplyObjectProps(const json& spec, GameObject& o, const Scope& scope, const std::string& pointer) {
    auto field = [&](const char* key) { return pointer + "/" + key; };
    if (spec.contains("name")) {
      if (spec["name"].is_string())
        o.SetName(spec["name"].get<std::string>());
      else
        Fail(scope.file, field("name"), codec::Expected("a string", spec["name"]).message);
    }
    if (spec.contains("tag")) {
      if (spec["tag"].is_string())
        o.SetTag(spec["tag"].get<std::string>());
      else
        Fail(scope.file, field("tag"), codec::Expected("a string", spec["tag"]).message);
    }
    if (spec.contains("layer")) {
      const json& l = spec["layer"];
      // A JSON number written as 3.0 is not an integer here and is refused, as are -1 and 32.
      if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() <= 31)
        o.SetLayer(l.get<int>());
      else
        Fail(scope.file, field("layer"), "expected a layer number 0..31");
    }
    if (spec.contains("active")) {
      if (spec["active"].is_boolean())
        o.SetActive(spec["active"].get<bool>());
      else
        Fail(scope.file, field("active"), codec::Expected("true or false", spec["active"]).message);
    }
    Transform& t = o.GetTransform();
    if (spec.contains("position")) {
      float p[3];
      if (auto r = codec::ReadFloats(spec["position"], p, 3, 3, "[x, y, z]"); r)
        t.SetLocalPosition({p[0], p[1], p[2]});
      else
        Fail(scope.file, field("position"), r.ErrorMessage());
    }
    if (spec.contains("rotation")) {
      const json& r = spec["rotation"];
      float e[3];
      // Three numbers are Euler angles; every other form, including four numbers, goes to
      // ReadQuat.
      if (r.is_array() && r.size() == 3) {
        if (auto ok = codec::ReadFloats(r, e, 3, 3, "[x, y, z]"); ok)
          t.SetLocalEulerAngles({e[0], e[1], e[2]});
        else
          Fail(scope.file, field("rotation"), ok.ErrorMessage());
      } else {
        glm::quat q;
        if (auto ok = codec::ReadQuat(r, q); ok)
          t.SetLocalRotation(q);
        else
          Fail(scope.file, field("rotation"), ok.ErrorMessage());
      }
    }
    if (spec.contains("scale")) {
      const json& s = spec["scale"];
      float v[3];
      // This test must come before the plain number case: 1e300 is valid JSON but becomes infinite
      // as a float. A finite number such as 2 scales all three axes, giving (2, 2, 2).
      if (s.is_number() && !std::isfinite(s.get<float>()))
        Fail(scope.file, field("scale"), "number out of the float range");
      else if (s.is_number())
        t.SetLocalScale(glm::vec3(s.get<float>()));
      else if (auto r = codec::ReadFloats(s, v, 3, 3, "[x, y, z] or a number"); r)
        t.SetLocalScale({v[0], v[1], v[2]});
      else
        Fail(scope.file, field("scale"), r.ErrorMessage());
    }
  }

  // Creates the components but leaves their fields for ApplyFields. A bad entry is reported and
  // skipped, and the rest of the list is still read.
  void AddComponents(const json& list, GameObject& o, const std::shared_ptr<Scope>& scope, const std::string& pointer) {
    if (!list.is_array()) {
      Fail(scope->file, pointer, codec::Expected("a list of components", list).message);
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string at = fmt::format("{}/{}", pointer, i);
      const json& c = list[i];
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        Fail(scope->file, at + "/type", "a component needs a \"type\"");
        continue;
      }
      const std::string typeName = c["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::Get().Find(typeName);
      if (!type) {
        Fail(scope->file, at + "/type", fmt::format("unknown component type '{}'", typeName));
        continue;
      }
      if (!type->create) {
        Fail(scope->file, at + "/type", fmt::format("'{}' cannot be added as a component", typeName));
        continue;
      }
      Component& added = o.AddComponent(type->create());
      // Stores the address of the list element itself, not a copy, so the JSON must stay in place
      // until ApplyFields has run. The scope passed in decides how references in these fields are
      // looked up.
      pending.push_back({&added, type, &c, scope, at});
    }
  }

  // With no parent the object becomes a root of the scene being built, not of the running one.
  GameObject* CreateObject(GameObject* parent, const std::string& name) {
    return parent ? &Scene::CreateChild(*parent, name) : &scene->CreateObject(name);
  }

  // Builds one object and everything below it, depth first. Returns null when the entry is not an
  // object or its template cannot be built.
  GameObject* BuildObject(const json& spec, GameObject* parent, const std::shared_ptr<Scope>& scope,
                          const std::string& pointer) {
    if (!spec.is_object()) {
      Fail(scope->file, pointer, codec::Expected("an object", spec).message);
      return nullptr;
    }
    // Template entries leave before the key check below, because they also allow "template" and
    // "override".
    if (spec.contains("template")) return BuildTemplateInstance(spec, parent, scope, pointer);
    for (const auto& [key, _] : spec.items())
      if (!kObjectKeys.count(key))
        Fail(scope->file, pointer + "/" + JsonFile::EscapeKey(key), fmt::format("unknown key '{}'", key));
    // The name "GameObject" stays when the JSON gives none.
    GameObject* o = CreateObject(parent, "GameObject");
    ApplyObjectProps(spec, *o, *scope, pointer);
    if (spec.contains("components")) AddComponents(spec["components"], *o, scope, pointer + "/components");
    if (spec.contains("children")) BuildChildren(spec["children"], o, scope, pointer + "/children");
    return o;
  }

  void BuildChildren(const json& list, GameObject* parent, const std::shared_ptr<Scope>& scope,
                     const std::string& pointer) {
    if (!list.is_array()) {
      Fail(scope->file, pointer, codec::Expected("a list of objects", list).message);
      return;
    }
    // The result is ignored on purpose: a child that fails has already recorded its error, and its
    // siblings are still built.
    for (size_t i = 0; i < list.size(); ++i) BuildObject(list[i], parent, scope, fmt::format("{}/{}", pointer, i));
  }

  // Copies a template, then lays the entry's own changes over it. The order matters: properties
  // and overrides come first, then added components and children, so override paths are looked up
  // before this entry's own "children" exist.
  GameObject* BuildTemplateInstance(const json& spec, GameObject* parent, const std::shared_ptr<Scope>& scope,
                                    const std::string& pointer) {
    for (const auto& [key, _] : spec.items())
      if (!kTemplateKeys.count(key))
        Fail(scope->file, pointer + "/" + JsonFile::EscapeKey(key), fmt::format("unknown key '{}'", key));
    if (!spec["template"].is_string()) {
      Fail(scope->file, pointer + "/template", "expected a template name");
      return nullptr;
    }
    const std::string name = spec["template"].get<std::string>();
    // If A contains B and B contains A, the stack is [A, B] when A comes up again, and the build
    // stops there instead of recursing forever. The same test refuses a further template when 16
    // are already open.
    if (std::find(templateStack.begin(), templateStack.end(), name) != templateStack.end() ||
        templateStack.size() >= kMaxTemplateDepth) {
      Fail(scope->file, pointer + "/template", fmt::format("template '{}' contains itself", name));
      return nullptr;
    }
    auto loaded = Resources::Load(std::type_index(typeid(Template)), name);
    if (!loaded) {
      Fail(scope->file, pointer + "/template", loaded.ErrorMessage());
      return nullptr;
    }
    auto tpl = std::dynamic_pointer_cast<Template>(loaded.Value());
    // Holding the template here keeps its JSON alive even if the resource cache is emptied before
    // the queued fields are read, which can happen between two stages of a staged load.
    templates.push_back(tpl);
    // This queues the template's own fields before ApplyOverrides queues the changes to them.
    // ApplyFields works in queue order, so the override is written last and wins; with nested
    // templates the outer one wins.
    GameObject* root = BuildFromTemplate(*tpl, parent);
    if (!root) return nullptr;
    ApplyObjectProps(spec, *root, *scope, pointer);
    if (spec.contains("override")) ApplyOverrides(spec["override"], *root, name, scope, pointer + "/override");
    if (spec.contains("components")) AddComponents(spec["components"], *root, scope, pointer + "/components");
    if (spec.contains("children")) BuildChildren(spec["children"], root, scope, pointer + "/children");
    return root;
  }

  // Builds the template's object tree in a scope of its own, so its references stay within this
  // copy. Two copies of one template get two scopes and never resolve to each other's objects.
  GameObject* BuildFromTemplate(const Template& tpl, GameObject* parent) {
    auto inner = std::make_shared<Scope>();
    inner->file = tpl.file;
    inner->scene = scene.get();
    inner->isTemplate = true;
    // Falls back to the template's name when the object has none, so references can still begin
    // with that name.
    inner->rootName = tpl.object.value("name", tpl.name);
    templateStack.push_back(tpl.name);
    GameObject* root = BuildObject(tpl.object, parent, inner, "/object");
    templateStack.pop_back();
    // The root is known only now, although the queued fields already share this scope. That works
    // because references are resolved in ApplyFields, after the build.
    inner->root = root;
    return root;
  }

  // Handles keys of the form path, path#Type or #Type, relative to the copy's root. Without '#'
  // the value changes the object itself; with it, the value holds fields for one of the object's
  // components. Those fields are queued with the outer scope, so a reference in them is looked up
  // in the file that wrote the override.
  void ApplyOverrides(const json& overrides, GameObject& root, const std::string& templateName,
                      const std::shared_ptr<Scope>& scope, const std::string& pointer) {
    if (!overrides.is_object()) {
      Fail(scope->file, pointer, codec::Expected("an object of overrides", overrides).message);
      return;
    }
    for (const auto& [key, value] : overrides.items()) {
      const std::string at = pointer + "/" + JsonFile::EscapeKey(key);
      const auto hash = key.find('#');
      // For "Body/Door#Light" the '#' is at index 9, giving the path "Body/Door" and the type
      // "Light". Without '#', hash is npos and the whole key is the path.
      const std::string path = key.substr(0, hash);
      GameObject* target = &root;
      // An empty path or "." means the root itself, so "#Light" addresses a component on the root.
      if (!path.empty() && path != ".") {
        Transform* t = root.GetTransform().Find(path);
        if (!t) {
          Fail(scope->file, at, fmt::format("template '{}' has no object '{}'", templateName, path));
          continue;
        }
        target = &t->GetGameObject();
      }
      if (!value.is_object()) {
        Fail(scope->file, at, codec::Expected("an object", value).message);
        continue;
      }
      if (hash == std::string::npos) {
        for (const auto& [k, _] : value.items())
          if (!kOverrideObjectKeys.count(k))
            Fail(scope->file, at + "/" + JsonFile::EscapeKey(k), fmt::format("unknown key '{}'", k));
        ApplyObjectProps(value, *target, *scope, at);
        // A scene can give an object inside a template its own parts (the game's components on
        // a car part) without copying the template.
        if (value.contains("components")) AddComponents(value["components"], *target, scope, at + "/components");
        if (value.contains("children")) BuildChildren(value["children"], target, scope, at + "/children");
        continue;
      }
      const std::string typeName = key.substr(hash + 1);
      const TypeInfo* type = TypeRegistry::Get().Find(typeName);
      if (!type) {
        Fail(scope->file, at, fmt::format("unknown component type '{}'", typeName));
        continue;
      }
      Component* component = nullptr;
      for (const auto& c : target->Components())
        if (type->isInstance && type->isInstance(*c)) {
          component = c.get();
          break;
        }
      if (!component) {
        Fail(scope->file, at, fmt::format("'{}' has no {} component", target->Name(), typeName));
        continue;
      }
      // Uses the type looked up from the component itself, not the one named in the key, so a key
      // that matched through a base type can still set fields of the derived type.
      pending.push_back({component, TypeRegistry::Get().TypeOf(*component), &value, scope, at});
    }
  }

  void ApplyFields();
};

namespace {

// Answers lookups made while a field is read, using the scope of the file the field came from. It
// only refers to the scope, which the queue entry keeps alive meanwhile.
class FileContext final : public LoadContext {
public:
  explicit FileContext(const Scope& scope) : m_scope(scope) {}

  // Turns {"ref": "..."} into an object that fits the field, and null into an empty reference. The
  // "ref" object may hold no other key.
  Result<Object*> ResolveReference(const json& value, const TypeInfo* expected) override {
    if (value.is_null()) return static_cast<Object*>(nullptr);
    if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string() || value.size() != 1)
      return Error{codec::Expected("{\"ref\": \"Path\"} or null", value).message};
    const std::string ref = value["ref"].get<std::string>();
    auto found = ResolveTarget(ref);
    if (!found) return found;
    Object* o = found.Value();
    // With no expected type the caller wants a game object, so a reference that names a component
    // gives the object it sits on.
    if (!expected) {
      if (auto* c = dynamic_cast<Component*>(o)) return static_cast<Object*>(&c->GetGameObject());
      return o;
    }
    GameObject* go = dynamic_cast<GameObject*>(o);
    // The path named a component with '#', so that very component must fit; others on the same
    // object are not tried. A path without '#' gives a game object, and the loop below picks its
    // first component of the expected type.
    if (!go) {
      if (expected->isInstance(*o)) return o;
      return Error{fmt::format("'{}' is not a {}", ref, expected->name)};
    }
    for (const auto& c : go->Components())
      if (expected->isInstance(*c)) return static_cast<Object*>(c.get());
    return Error{fmt::format("'{}' has no {} component", ref, expected->name)};
  }

  // Finds an object, or with '#' a component on it: "Car/Door#Light" looks up "Car/Door" and
  // returns its first Light.
  Result<Object*> ResolveTarget(std::string_view pathWithType) override {
    const std::string full(pathWithType);
    const auto hash = full.find('#');
    const std::string path = full.substr(0, hash);
    GameObject* o = FindObject(path);
    if (!o) return Error{fmt::format("no object at '{}'", path)};
    if (hash == std::string::npos) return static_cast<Object*>(o);
    const std::string typeName = full.substr(hash + 1);
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) return Error{fmt::format("unknown component type '{}'", typeName)};
    for (const auto& c : o->Components())
      if (type->isInstance(*c)) return static_cast<Object*>(c.get());
    return Error{fmt::format("'{}' has no {} component", path, typeName)};
  }

  Result<std::shared_ptr<Asset>> ResolveAsset(std::type_index type, const std::string& name) override {
    return Resources::Load(type, name);
  }

private:
  // Walks a path whose first name is a root. For "Garage/Car/Wheel" first is "Garage" and rest is
  // "Car/Wheel", which the root's transform then searches for. Returns null when either part is
  // not found.
  GameObject* FindObject(const std::string& path) const {
    if (m_scope.isTemplate && (path.empty() || path == ".")) return m_scope.root;
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    GameObject* start = nullptr;
    if (m_scope.isTemplate) {
      // Compares with the name from the template file and not the root's current name, which the
      // entry using the template may have changed.
      if (first == m_scope.rootName) start = m_scope.root;
    } else {
      // Scene roots are compared by their current names, and when two share a name the first one
      // is used.
      for (const auto& r : m_scope.scene->Roots())
        if (r->Name() == first) {
          start = r.get();
          break;
        }
    }
    if (!start) return nullptr;
    if (rest.empty()) return start;
    Transform* t = start->GetTransform().Find(rest);
    return t ? &t->GetGameObject() : nullptr;
  }

  const Scope& m_scope;
};

} // namespace

// Second pass: reads the queued fields in the order they were added. It must run after the whole
// tree is built, since references look up finished objects. A field that fails is reported and the
// next one is still read.
void SceneLoader::Build::ApplyFields() {
  for (const PendingFields& p : pending) {
    FileContext ctx(*p.scope);
    for (const auto& [key, value] : p.fields->items()) {
      // Component entries carry their type name beside their fields; it was used when the
      // component was created.
      if (key == "type") continue;
      const std::string at = p.pointer + "/" + JsonFile::EscapeKey(key);
      const FieldInfo* field = p.type->FindField(key);
      if (!field) {
        Fail(p.scope->file, at, fmt::format("{} has no field '{}'", p.type->name, key));
        continue;
      }
      auto r = field->read(p.component, value, ctx);
      if (r) continue;
      const std::string& msg = r.ErrorMessage();
      // A nested pointer ("/2/op: ...") extends the field's path.
      const auto split = msg.find(": ");
      // For a field at "/objects/0/components/1/Steps" and the message "/2/op: unknown", the error
      // is placed at "/objects/0/components/1/Steps/2/op" with the text "unknown". Other messages
      // are kept whole.
      if (!msg.empty() && msg[0] == '/' && split != std::string::npos)
        Fail(p.scope->file, at + msg.substr(0, split), msg.substr(split + 2));
      else
        Fail(p.scope->file, at, msg);
    }
  }
}

namespace {
Error JoinErrors(const SceneLoader::Errors& errors) {
  std::string joined;
  for (const auto& e : errors) {
    if (!joined.empty()) joined += '\n';
    joined += e;
  }
  return Error{joined};
}
} // namespace

// Returns either a complete scene or an error, never a partly built scene: on failure the scene is
// destroyed together with build. The scene is named by the argument; a "name" in the document is
// allowed but not read here.
Result<std::unique_ptr<Scene>> SceneLoader::Load(const json& doc, const std::string& file, std::string name,
                                                 int buildIndex, Errors* errors) {
  Build build;
  build.scene = std::make_unique<Scene>(std::move(name), buildIndex);
  auto scope = std::make_shared<Scope>();
  scope->file = file;
  scope->scene = build.scene.get();
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    build.Fail(file, "/objects", "a scene file needs a list of \"objects\"");
  } else {
    for (const auto& [key, _] : doc.items())
      if (key != "name" && key != "objects")
        build.Fail(file, fmt::format("/{}", JsonFile::EscapeKey(key)), fmt::format("unknown key '{}'", key));
    // Fields are applied even if building recorded errors, so that both passes report together.
    build.Guarded(file, [&] {
      build.BuildChildren(doc["objects"], nullptr, scope, "/objects");
      build.ApplyFields();
    });
  }
  // Errors are added to the end of the caller's list, so one list can gather the results of
  // several loads.
  if (errors) errors->insert(errors->end(), build.errors.begin(), build.errors.end());
  if (!build.errors.empty()) return JoinErrors(build.errors);
  return std::move(build.scene);
}

Result<std::unique_ptr<Scene>> SceneLoader::LoadFile(const std::filesystem::path& file, std::string name,
                                                     int buildIndex, Errors* errors) {
  auto doc = JsonFile::Read(file);
  if (!doc) {
    if (errors) errors->push_back(doc.ErrorMessage());
    return Error{doc.ErrorMessage()};
  }
  return Load(doc.Value(), file.string(), std::move(name), buildIndex, errors);
}

// Runs both passes in a throwaway scene, so references and field values are checked as well as the
// object tree.
Result<void> SceneLoader::CheckTemplate(const Template& t, Errors* errors) {
  Build build;
  build.scene = std::make_unique<Scene>("Check");
  build.templateStack.push_back(t.name);
  build.Guarded(t.file, [&] {
    build.BuildFromTemplate(t, nullptr);
    build.ApplyFields();
  });
  if (errors) errors->insert(errors->end(), build.errors.begin(), build.errors.end());
  if (!build.errors.empty()) return JoinErrors(build.errors);
  return {};
}

// Builds in a scene of its own and moves the finished root over only if there were no errors, so a
// failed copy leaves the running scene untouched.
GameObject* SceneLoader::Instantiate(const Template& t, Transform* parent) {
  Build build;
  build.scene = std::make_unique<Scene>("Instantiate");
  GameObject* root = nullptr;
  build.Guarded(t.file, [&] {
    root = build.BuildFromTemplate(t, nullptr);
    build.ApplyFields();
  });
  if (!build.errors.empty() || !root) {
    for (const auto& e : build.errors) Log::Error(e);
    return nullptr;
  }
  root->SetName(t.name + "(Clone)");
  // Ownership has to leave the temporary scene before the function ends, because build destroys
  // that scene and everything still in it.
  std::unique_ptr<GameObject> owned = Scene::Detach(*root);
  if (parent) {
    GameObject& p = parent->GetGameObject();
    return &Scene::AdoptChild(p, std::move(owned));
  }
  return &World::Running().ActiveScene().AdoptRoot(std::move(owned));
}

GameObject* SceneLoader::Instantiate(const std::string& templateName, Transform* parent) {
  // The shared pointer keeps the template alive until the copy is finished.
  auto t = Resources::Load<Template>(templateName);
  return t ? Instantiate(*t, parent) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Staged loading

SceneLoader::SceneLoader(std::filesystem::path file, std::string name, int buildIndex)
    : m_file(std::move(file)), m_name(std::move(name)), m_buildIndex(buildIndex) {}

// Defined here because the header only declares Build, and unique_ptr needs the full type to
// delete it.
SceneLoader::~SceneLoader() = default;

// Runs one stage per call: the first two return true and the third returns false. A failure also
// returns false, so the caller must ask Failed() to tell the two apart.
bool SceneLoader::Step() {
  if (Failed() || m_stage >= 3) return false;
  switch (m_stage) {
  case 0: { // read and parse
    auto doc = JsonFile::Read(m_file);
    if (!doc)
      m_errors.push_back(doc.ErrorMessage());
    else
      m_doc = std::move(doc.Value());
    break;
  }
  // The document and the Build are members because the queue made in this stage points into both
  // when the next stage runs.
  case 1: { // build the objects
    m_build = std::make_unique<Build>();
    m_build->scene = std::make_unique<Scene>(m_name, m_buildIndex);
    auto scope = std::make_shared<Scope>();
    scope->file = m_file.string();
    scope->scene = m_build->scene.get();
    if (!m_doc.is_object() || !m_doc.contains("objects") || !m_doc["objects"].is_array())
      m_build->Fail(scope->file, "/objects", "a scene file needs a list of \"objects\"");
    else
      m_build->Guarded(scope->file, [&] { m_build->BuildChildren(m_doc["objects"], nullptr, scope, "/objects"); });
    break;
  }
  case 2: // resolve fields and references
    m_build->Guarded(m_file.string(), [&] { m_build->ApplyFields(); });
    break;
  }
  // Nothing is lost by replacing the list: it was empty on entry, or Step would have returned at
  // once. Errors from building therefore end the load before fields are read.
  if (m_build && !m_build->errors.empty()) m_errors = m_build->errors;
  ++m_stage;
  return !Failed() && m_stage < 3;
}

// Gives 0, 0.3, 0.6 and 0.9 as the stages finish. A failed stage counts too, so this does not show
// success.
float SceneLoader::Progress() const { return 0.3f * static_cast<float>(m_stage); }

// Hands the scene over to the caller, so a second call returns null.
std::unique_ptr<Scene> SceneLoader::TakeScene() {
  if (Failed() || m_stage < 3 || !m_build) return nullptr;
  return std::move(m_build->scene);
}

} // namespace tq
