/*
 * Turns JSON values into field values: number lists, rotations, colours, enums, layer masks,
 * records and event lists. ReadRecord finds each key in the registered type and passes its value
 * to that field's reader; ReadEventList resolves targets, operations and arguments through the
 * registry and the LoadContext. Errors pass up through Nest, which adds the position at each
 * level. ReadFloats and ReadRecord may leave part of their output written on failure; the other
 * readers write theirs only after the checks pass.
 */
#include "engine/reflect/FieldCodec.h"

#include "engine/reflect/TypeRegistry.h"

#include <cmath>
#include <fmt/format.h>

namespace tq::codec {

using nlohmann::json;

std::string Describe(const json& v) {
  switch (v.type()) {
  case json::value_t::null:
    return "null";
  case json::value_t::boolean:
    return "a boolean";
  case json::value_t::number_integer:
  case json::value_t::number_unsigned:
    return "an integer";
  case json::value_t::number_float:
    return "a number";
  case json::value_t::string:
    return "a string";
  case json::value_t::array:
    return "a list";
  case json::value_t::object:
    return "an object";
  default:
    return "an unsupported value";
  }
}

Error Expected(std::string_view what, const json& got) {
  return Error{fmt::format("expected {}, got {}", what, Describe(got))};
}

Error Nest(const std::string& pointer, const std::string& message) {
  // Messages may begin with a JSON pointer relative to the value; pointers concatenate.
  return Error{!message.empty() && message[0] == '/' ? pointer + message : pointer + ": " + message};
}

Error AtIndex(size_t index, const std::string& message) { return Nest(fmt::format("/{}", index), message); }

// `out` needs room for maxCount floats. Elements beyond the list's length keep their old values,
// which lets callers preset defaults.
Result<void> ReadFloats(const json& v, float* out, int minCount, int maxCount, std::string_view what) {
  if (!v.is_array()) return Expected(what, v);
  const int n = static_cast<int>(v.size());
  if (n < minCount || n > maxCount)
    return Error{minCount == maxCount ? fmt::format("expected {} numbers, got {}", minCount, n)
                                      : fmt::format("expected {} to {} numbers, got {}", minCount, maxCount, n)};
  for (int i = 0; i < n; ++i) {
    if (!v[i].is_number()) return AtIndex(i, Expected("a number", v[i]).message);
    // A valid JSON number such as 1e300 does not fit a float and is refused here.
    if (!std::isfinite(v[i].get<float>())) return AtIndex(i, "number out of the float range");
    out[i] = v[i].get<float>();
  }
  return {};
}

Result<void> ReadQuat(const json& v, glm::quat& out) {
  if (v.is_object() && v.contains("euler")) {
    float e[3];
    if (auto r = ReadFloats(v["euler"], e, 3, 3, "three angles in degrees"); !r) return r;
    const glm::vec3 rad = glm::radians(glm::vec3(e[0], e[1], e[2]));
    // The rightmost factor acts first: a vector is turned about Z, then X, then Y. Changing the
    // order changes the rotation whenever more than one angle is set.
    out = glm::angleAxis(rad.y, glm::vec3(0, 1, 0)) * glm::angleAxis(rad.x, glm::vec3(1, 0, 0)) *
          glm::angleAxis(rad.z, glm::vec3(0, 0, 1));
    return {};
  }
  float q[4];
  if (auto r = ReadFloats(v, q, 4, 4, "[x, y, z, w] or {\"euler\": [x, y, z]}"); !r) return r;
  // The glm constructor takes w first, while the JSON list has it last.
  const glm::quat raw(q[3], q[0], q[1], q[2]);
  const float len = glm::length(raw);
  // Dividing by a length near zero would give no usable rotation. Other lengths are normalised:
  // [0, 0, 0, 2] becomes [0, 0, 0, 1].
  if (!(len > 1e-6f)) return Error{"quaternion of zero length"};
  out = raw / len;
  return {};
}

Result<void> ReadColor(const json& v, Color& out) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                    s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) return Error{fmt::format("colour '{}' is not #rrggbb or #rrggbbaa", s)};
    // Offsets 1, 3, 5 and 7 skip the '#'. "#ff8000" gives 1, 128/255 (about 0.502) and 0, with
    // alpha 1. The digits were checked above, so stoi cannot throw.
    auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
    out = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
    return {};
  }
  // The preset 1 in the last place is the alpha of a three-number colour.
  float c[4] = {1, 1, 1, 1};
  if (auto r = ReadFloats(v, c, 3, 4, "[r, g, b, a] or \"#rrggbb\""); !r) return r;
  out = Color(c[0], c[1], c[2], c[3]);
  return {};
}

Result<void> ReadEnum(const json& v, std::type_index type, int& out) {
  const auto* info = TypeRegistry::Get().FindEnum(type);
  // Numbers are taken as they are, without a look at the registered values, so they work even for
  // an unregistered enum; names need the registration.
  if (v.is_number_integer()) {
    out = v.get<int>();
    return {};
  }
  if (!v.is_string()) return Expected("an enum name or number", v);
  const std::string name = v.get<std::string>();
  if (info)
    for (const auto& [n, value] : info->values)
      if (n == name) {
        out = value;
        return {};
      }
  return Error{fmt::format("'{}' is not a value of {}", name, info ? info->name : "this enum")};
}

Result<void> ReadLayerMask(const json& v, LayerMask& out) {
  if (v.is_number_integer()) {
    // Read as 64 bits so that negative and too large values can be refused before narrowing to 32.
    const auto bits = v.get<long long>();
    if (bits < 0 || bits > 0xFFFFFFFFll) return Error{"layer mask out of 32 bits"};
    out.bits = static_cast<std::uint32_t>(bits);
    return {};
  }
  if (!v.is_array()) return Expected("a bit mask or a list of layers", v);
  LayerMask m;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number_integer() || v[i].get<int>() < 0 || v[i].get<int>() > 31)
      return AtIndex(i, "expected a layer number 0..31");
    // [0, 3] sets bits 0 and 3, the same two bits as the number 9. The limit of 31 keeps the shift
    // inside 32 bits.
    m.bits |= 1u << v[i].get<int>();
  }
  out = m;
  return {};
}

// `record` must point to an object of the type that `type` names, since void* carries no check.
// Fields whose keys are absent keep their values; an unknown key is an error.
Result<void> ReadRecord(const json& v, std::type_index type, void* record, LoadContext& ctx) {
  const TypeInfo* info = TypeRegistry::Get().Find(type);
  if (!info) return Error{"record type is not registered"};
  if (!v.is_object()) return Expected(fmt::format("an object of {} fields", info->name), v);
  for (const auto& [key, value] : v.items()) {
    const FieldInfo* field = info->FindField(key);
    if (!field) return Error{fmt::format("/{}: {} has no field '{}'", key, info->name, key)};
    if (auto r = field->read(record, value, ctx); !r) return Nest("/" + key, r.ErrorMessage());
  }
  return {};
}

namespace {

// None is also the normal result for an entry without argType, so a bad name is reported through
// `error` instead.
ArgKind ParseArgType(const json& entry, Result<void>& error) {
  if (!entry.contains("argType")) return ArgKind::None;
  const json& t = entry["argType"];
  const std::string name = t.is_string() ? t.get<std::string>() : "";
  for (ArgKind k : {ArgKind::Bool, ArgKind::Int, ArgKind::Float, ArgKind::String, ArgKind::Object})
    if (ArgKindName(k) == name) return k;
  error = Error{fmt::format("/argType: '{}' is not bool, int, float, string or object", name)};
  return ArgKind::None;
}

// Which argument kinds a constant JSON value can be passed as, best first.
std::vector<ArgKind> KindsFor(const json& arg) {
  if (arg.is_boolean()) return {ArgKind::Bool};
  // The integer 3 can go to an operation taking an int or, failing that, a float; 3.5 fits just a
  // float.
  if (arg.is_number_integer()) return {ArgKind::Int, ArgKind::Float};
  if (arg.is_number()) return {ArgKind::Float};
  if (arg.is_string()) return {ArgKind::String};
  if (arg.is_null() || (arg.is_object() && arg.contains("ref"))) return {ArgKind::Object};
  return {};
}

// Checks the keys, resolves the target, then picks the operation's overload by argument kind and
// stores the argument in that kind. The entry is added last, so a failure adds nothing.
Result<void> ReadEntry(const json& e, EventList& out, LoadContext& ctx) {
  if (!e.is_object()) return Expected("an entry {\"target\", \"op\", \"arg\"}", e);
  // Refusing unknown keys makes a misspelt one an error instead of a setting silently ignored.
  for (const auto& [key, _] : e.items())
    if (key != "target" && key != "op" && key != "arg" && key != "argType" && key != "dynamic")
      return Error{fmt::format("/{}: unknown key in an event entry", key)};
  if (!e.contains("target") || !e["target"].is_string()) return Error{"/target: expected a target path"};
  if (!e.contains("op") || !e["op"].is_string()) return Error{"/op: expected an operation name"};
  const std::string opName = e["op"].get<std::string>();

  auto target = ctx.ResolveTarget(e["target"].get<std::string>());
  if (!target) return Nest("/target", target.ErrorMessage());
  Object* object = target.Value();
  const TypeInfo* type = TypeRegistry::Get().TypeOf(*object);
  if (!type) return Error{"/target: the target's type is not registered"};
  // Checked apart from the overload search below, so a wrong name and a wrong argument kind get
  // different messages.
  if (!type->HasOperation(opName)) return Error{fmt::format("/op: {} has no operation '{}'", type->name, opName)};

  Result<void> argTypeError;
  const ArgKind forced = ParseArgType(e, argTypeError);
  // A Result is true on success, so this returns when argType was bad.
  if (!argTypeError) return argTypeError;
  const bool dynamic = e.value("dynamic", false);

  // An explicit argType wins over the kind guessed from arg: with "argType": "float", the value 3
  // skips an int overload. With neither, the operation must take no argument.
  std::vector<ArgKind> kinds;
  if (forced != ArgKind::None)
    kinds = {forced};
  else if (e.contains("arg"))
    kinds = KindsFor(e["arg"]);
  else if (dynamic)
    return Error{"/dynamic: a dynamic entry needs an argType"};
  else
    kinds = {ArgKind::None};
  if (kinds.empty()) return Error{"/arg: " + Expected("a bool, number, string or {\"ref\": ...}", e["arg"]).message};

  const Operation* op = nullptr;
  // The first kind with a matching overload wins, so the order from KindsFor decides between int
  // and float.
  for (ArgKind k : kinds)
    if ((op = type->FindOperation(opName, k))) break;
  if (!op)
    return Error{fmt::format("/{}: {}.{} takes no {} argument", e.contains("arg") ? "arg" : "op", type->name, opName,
                             ArgKindName(kinds.front()))};

  EventList::Entry entry;
  entry.target = Ref<Object>(object);
  entry.operation = op;
  entry.dynamicArgument = dynamic;
  // A dynamic entry stores no constant, because Invoke passes its own value instead.
  if (!dynamic && op->argKind != ArgKind::None) {
    // With an argType but no arg, `a` is null: the plain kinds below then report an error, while
    // an object argument goes on to ResolveReference.
    const json& a = e.contains("arg") ? e["arg"] : json();
    switch (op->argKind) {
    case ArgKind::Bool:
      // Each case checks the value again because argType may force a kind that arg does not have,
      // such as "int" with a string.
      if (!a.is_boolean()) return Error{"/arg: " + Expected("true or false", a).message};
      entry.argument = a.get<bool>();
      break;
    case ArgKind::Int:
      if (!a.is_number_integer()) return Error{"/arg: " + Expected("an integer", a).message};
      entry.argument = a.get<int>();
      break;
    case ArgKind::Float:
      if (!a.is_number()) return Error{"/arg: " + Expected("a number", a).message};
      // An integer is accepted too and stored as float, so the variant holds the alternative the
      // operation expects.
      entry.argument = a.get<float>();
      break;
    case ArgKind::String:
      if (!a.is_string()) return Error{"/arg: " + Expected("a string", a).message};
      entry.argument = a.get<std::string>();
      break;
    case ArgKind::Object: {
      auto r = ctx.ResolveReference(a, op->argType);
      if (!r) return Nest("/arg", r.ErrorMessage());
      entry.argument = Ref<Object>(r.Value());
      break;
    }
    case ArgKind::None:
      break;
    }
  }
  out.AddEntry(std::move(entry));
  return {};
}

} // namespace

Result<void> ReadEventList(const json& v, EventList& out, LoadContext& ctx) {
  if (!v.is_array()) return Expected("a list of event entries", v);
  // Entries are gathered in a separate list, so one bad entry leaves `out` as it was.
  EventList fresh;
  for (size_t i = 0; i < v.size(); ++i)
    if (auto r = ReadEntry(v[i], fresh, ctx); !r) return AtIndex(i, r.ErrorMessage());
  // Just the configured entries are replaced; assigning `fresh` as a whole would also drop the
  // listeners added at run time.
  out.ClearEntries();
  for (const auto& e : fresh.Entries()) out.AddEntry(e);
  return {};
}

} // namespace tq::codec
