/*
 * Owns the descriptions of all registered types and finds them by name or C++ type. The
 * constructor seeds the engine's own types and gives World a way to call operations by name; later
 * registrations go through Add. Descriptions point at one another through base, owner and argType,
 * so their addresses must stay fixed.
 */
#include "engine/reflect/TypeRegistry.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace tq {

namespace detail {
const TypeInfo* RegisteredType(std::type_index type) { return TypeRegistry::Get().Find(type); }
} // namespace detail

namespace codec {
const TypeInfo* TypeFor(std::type_index type) { return TypeRegistry::Get().Find(type); }
} // namespace codec

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

// Runs while Get() is still initialising its static, so nothing here may call Get(). An Op taking
// a component argument would do so through RegisteredType.
TypeRegistry::TypeRegistry() {
  TypeInfo& go = Add("GameObject", std::type_index(typeid(GameObject)));
  go.isInstance = [](const Object& o) { return dynamic_cast<const GameObject*>(&o) != nullptr; };
  TypeBuilder<GameObject>(go).Op("SetActive", &GameObject::SetActive);

  TypeInfo& component = Add("Component", std::type_index(typeid(Component)));
  component.isInstance = [](const Object& o) { return dynamic_cast<const Component*>(&o) != nullptr; };

  TypeInfo& transform = Add("Transform", std::type_index(typeid(Transform)));
  transform.base = &component;
  transform.isInstance = [](const Object& o) { return dynamic_cast<const Transform*>(&o) != nullptr; };

  TypeInfo& behaviour = Add("Behaviour", std::type_index(typeid(Behaviour)));
  behaviour.base = &component;
  behaviour.isInstance = [](const Object& o) { return dynamic_cast<const Behaviour*>(&o) != nullptr; };
  TypeBuilder<Behaviour>(behaviour)
      .Op("SetEnabled", &Behaviour::SetEnabled)
      .Op("StopAllRoutines", &Behaviour::StopAllRoutines);
  // Goes through SetEnabled rather than writing a member, so loading takes the same path as a call
  // from code.
  behaviour.fields.push_back({"enabled", [](void* instance, const nlohmann::json& v, LoadContext& ctx) -> Result<void> {
                                bool on = true;
                                if (auto r = FieldCodec<bool>::Read(on, v, ctx); !r) return r;
                                static_cast<Behaviour*>(instance)->SetEnabled(on);
                                return {};
                              }});

  // Capturing this is sound because the registry is a static that keeps its address.
  World::SetOperationInvoker([this](Behaviour& b, std::string_view op) { return InvokeByName(b, op); });
}

// On a repeated name the object is overwritten in place, not reallocated, so pointers held by
// derived types stay valid, but its base, fields and operations must be set again.
TypeInfo& TypeRegistry::Add(std::string name, std::type_index type) {
  auto it = m_byName.find(name);
  if (it != m_byName.end()) {
    // Re-registration (a test registering twice) replaces the description.
    *it->second = TypeInfo{};
    it->second->name = name;
    m_byType[type] = it->second;
    return *it->second;
  }
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  TypeInfo* raw = info.get();
  m_types.push_back(std::move(info));
  m_byName[name] = raw;
  m_byType[type] = raw;
  return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = m_byName.find(std::string(name));
  return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = m_byType.find(type);
  return it == m_byType.end() ? nullptr : it->second;
}

const TypeRegistry::EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
  auto it = m_enums.find(type);
  return it == m_enums.end() ? nullptr : &it->second;
}

// Types without a create function are skipped, among them records, abstract components and the
// four types seeded by the constructor.
std::vector<const TypeInfo*> TypeRegistry::ComponentTypes() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : m_types)
    if (t->create) out.push_back(t.get());
  return out;
}

// Uses the exact dynamic type: an object of an unregistered subclass returns false even if its
// base has the operation.
bool TypeRegistry::InvokeByName(Object& target, std::string_view operation) const {
  const TypeInfo* type = TypeOf(target);
  const Operation* op = type ? type->FindOperation(operation, ArgKind::None) : nullptr;
  if (!op) return false;
  op->invoke(target, Arg{});
  return true;
}

} // namespace tq
