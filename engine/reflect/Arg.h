#pragma once
// The argument an operation takes: none, or one bool, int, float, string or object reference.

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <string>
#include <string_view>
#include <variant>

namespace tq {

enum class ArgKind { None, Bool, Int, Float, String, Object };

using Arg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

/// "none", "bool", "int", "float", "string" or "object".
std::string_view ArgKindName(ArgKind kind);
ArgKind KindOf(const Arg& arg);

} // namespace tq
