/*
 * Looks up fields and operations by walking from a type through its base chain, so a derived entry
 * hides a base one of the same name.
 */
#include "engine/reflect/TypeInfo.h"

namespace tq {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

// Name and kind must both match, so a derived overload taking a float does not hide a base one
// taking nothing.
const Operation* TypeInfo::FindOperation(std::string_view opName, ArgKind kind) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& op : t->operations)
      if (op.name == opName && op.argKind == kind) return &op;
  return nullptr;
}

bool TypeInfo::HasOperation(std::string_view opName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& op : t->operations)
      if (op.name == opName) return true;
  return false;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

} // namespace tq
