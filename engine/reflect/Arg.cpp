/*
 * Names argument kinds and tells which kind an Arg holds.
 */
#include "engine/reflect/Arg.h"

namespace tq {

std::string_view ArgKindName(ArgKind kind) {
  switch (kind) {
  case ArgKind::None:
    return "none";
  case ArgKind::Bool:
    return "bool";
  case ArgKind::Int:
    return "int";
  case ArgKind::Float:
    return "float";
  case ArgKind::String:
    return "string";
  case ArgKind::Object:
    return "object";
  }
  return "?";
}

// ArgKind must keep the order of Arg's alternatives: index 3 is float and ArgKind::Float.
ArgKind KindOf(const Arg& arg) { return static_cast<ArgKind>(arg.index()); }

} // namespace tq
