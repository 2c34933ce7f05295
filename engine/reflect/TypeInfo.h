#pragma once
// Run-time description of a registered type: component types by name, records (nested field
// groups), their fields and their operations.

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "engine/reflect/Arg.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class LoadContext;
class TypeInfo;

/// A field a scene file can set by name.
struct FieldInfo {
  std::string name;
  /// Reads a JSON value into the field of `instance`. Errors name what was expected.
  std::function<Result<void>(void* instance, const nlohmann::json& value, LoadContext& ctx)> read;
};

/// An operation event lists can call by name: no argument or one of ArgKind.
struct Operation {
  std::string name;
  ArgKind argKind = ArgKind::None;
  /// For ArgKind::Object: the type the argument must be (nullptr = a GameObject).
  const TypeInfo* argType = nullptr;
  const TypeInfo* owner = nullptr;
  std::function<void(Object& target, const Arg& arg)> invoke;
};

class TypeInfo {
public:
  std::string name;
  const TypeInfo* base = nullptr;
  /// Creates a component of this type (nullptr for records and GameObject).
  std::function<std::unique_ptr<Component>()> create;
  /// True when `object` is of this type or derived from it.
  std::function<bool(const Object&)> isInstance;
  std::vector<FieldInfo> fields;
  std::vector<Operation> operations;

  /// Field by name, searching base types too.
  const FieldInfo* FindField(std::string_view fieldName) const;
  /// Operation by name taking `kind`, searching base types too.
  const Operation* FindOperation(std::string_view opName, ArgKind kind) const;
  /// True when some operation of this name exists (any argument kind).
  bool HasOperation(std::string_view opName) const;
  /// True when this type is `other` or derives from it.
  bool IsA(const TypeInfo& other) const;
};

} // namespace tq
