#pragma once
// The registry of component types, records and enums, by name and by C++ type.
//
//   TypeRegistry::Get().Register<Activity, Behaviour>("Activity")
//       .Field("Cash", &Activity::Cash)
//       .Field("OnInit", &Activity::OnInit)
//       .Op("ActivityComplete", &Activity::ActivityComplete); // every overload by argument type

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeInfo.h"

#include <cassert>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tq {

template <typename T> class TypeBuilder;

class TypeRegistry {
public:
  /// The one registry; engine types (GameObject, Component, Behaviour, Transform) are registered.
  static TypeRegistry& Get();

  /// Registers component type T (deriving from Base, which must be registered) under `name`.
  template <typename T, typename Base = void> TypeBuilder<T> Register(std::string name);
  /// Registers a record type (a plain struct used as a nested field value).
  template <typename T> TypeBuilder<T> RegisterRecord(std::string name);
  /// Registers the names of enum E's values (scene files may use names or numbers).
  template <typename E> void RegisterEnum(std::string name, std::vector<std::pair<std::string, int>> values) {
    m_enums[std::type_index(typeid(E))] = EnumInfo{std::move(name), std::move(values)};
  }

  const TypeInfo* Find(std::string_view name) const;
  template <typename T> const TypeInfo* Of() const { return Find(std::type_index(typeid(T))); }
  const TypeInfo* Find(std::type_index type) const;
  /// The registered type of an object's dynamic type (nullptr when unregistered).
  const TypeInfo* TypeOf(const Object& object) const { return Find(std::type_index(typeid(object))); }

  struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
  };
  const EnumInfo* FindEnum(std::type_index type) const;

  /// Every registered component type, in registration order.
  std::vector<const TypeInfo*> ComponentTypes() const;

  /// Calls a zero-argument operation by name on the object's registered type.
  bool InvokeByName(Object& target, std::string_view operation) const;

  TypeInfo& Add(std::string name, std::type_index type);

private:
  TypeRegistry();
  std::vector<std::unique_ptr<TypeInfo>> m_types;
  std::unordered_map<std::string, TypeInfo*> m_byName;
  std::unordered_map<std::type_index, TypeInfo*> m_byType;
  std::map<std::type_index, EnumInfo> m_enums;
};

} // namespace tq

#include "engine/reflect/TypeBuilder.h"

namespace tq {

template <typename T, typename Base> TypeBuilder<T> TypeRegistry::Register(std::string name) {
  TypeInfo& info = Add(std::move(name), std::type_index(typeid(T)));
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, T>);
    info.base = Of<Base>();
    assert(info.base && "register the base type first");
  }
  if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  info.isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
  return TypeBuilder<T>(info);
}

template <typename T> TypeBuilder<T> TypeRegistry::RegisterRecord(std::string name) {
  TypeInfo& info = Add(std::move(name), std::type_index(typeid(T)));
  return TypeBuilder<T>(info);
}

} // namespace tq
