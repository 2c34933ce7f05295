#pragma once
// How a field of each C++ type is read from a scene file's JSON.
//
// bool, int, float, double, string; vectors [x, y(, z(, w))]; quaternions [x, y, z, w] or
// {"euler": [x, y, z]} in degrees; colours [r, g, b(, a)] or "#rrggbb(aa)"; enums by name or
// number; std::vector<T> as arrays; records as objects of fields; Ref<T> as {"ref": "Path#Type"}
// or null; LayerMask as a bit number or a list of layers; AssetRef<T> as a resource name;
// EventList as a list of {"target", "op", "arg"} entries.

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Result.h"
#include "engine/reflect/AssetRef.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/LayerMask.h"
#include "engine/reflect/LoadContext.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace tq {

class TypeInfo;

namespace codec {
/// "an integer", "a string", ... for error messages: what the JSON value is.
std::string Describe(const nlohmann::json& value);
Error Expected(std::string_view what, const nlohmann::json& got);
Result<void> ReadFloats(const nlohmann::json& v, float* out, int minCount, int maxCount, std::string_view what);
Result<void> ReadQuat(const nlohmann::json& v, glm::quat& out);
Result<void> ReadColor(const nlohmann::json& v, Color& out);
Result<void> ReadEnum(const nlohmann::json& v, std::type_index type, int& out);
Result<void> ReadRecord(const nlohmann::json& v, std::type_index type, void* record, LoadContext& ctx);
Result<void> ReadEventList(const nlohmann::json& v, EventList& out, LoadContext& ctx);
Result<void> ReadLayerMask(const nlohmann::json& v, LayerMask& out);
const TypeInfo* TypeFor(std::type_index type);
/// Prefixes a nested error with a JSON pointer: "/3" + "/x: bad" gives "/3/x: bad".
Error Nest(const std::string& pointer, const std::string& message);
/// Prefixes an error from an element with its index ("/3: ...").
Error AtIndex(size_t index, const std::string& message);
} // namespace codec

template <typename T, typename = void> struct FieldCodec;

template <> struct FieldCodec<bool> {
  static Result<void> Read(bool& out, const nlohmann::json& v, LoadContext&) {
    if (!v.is_boolean()) return codec::Expected("true or false", v);
    out = v.get<bool>();
    return {};
  }
};

template <> struct FieldCodec<int> {
  static Result<void> Read(int& out, const nlohmann::json& v, LoadContext&) {
    if (!v.is_number_integer()) return codec::Expected("an integer", v);
    const auto n = v.get<long long>();
    if (n < INT32_MIN || n > INT32_MAX) return Error{"integer out of the 32-bit range"};
    out = static_cast<int>(n);
    return {};
  }
};

template <> struct FieldCodec<float> {
  static Result<void> Read(float& out, const nlohmann::json& v, LoadContext&) {
    if (!v.is_number()) return codec::Expected("a number", v);
    // 1e300 is valid JSON but would become an infinity here.
    if (!std::isfinite(v.get<float>())) return Error{"number out of the float range"};
    out = v.get<float>();
    return {};
  }
};

template <> struct FieldCodec<double> {
  static Result<void> Read(double& out, const nlohmann::json& v, LoadContext&) {
    if (!v.is_number()) return codec::Expected("a number", v);
    out = v.get<double>();
    return {};
  }
};

template <> struct FieldCodec<std::string> {
  static Result<void> Read(std::string& out, const nlohmann::json& v, LoadContext&) {
    if (!v.is_string()) return codec::Expected("a string", v);
    out = v.get<std::string>();
    return {};
  }
};

template <int N> struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  static Result<void> Read(glm::vec<N, float, glm::defaultp>& out, const nlohmann::json& v, LoadContext&) {
    return codec::ReadFloats(v, &out[0], N, N, "a list of numbers");
  }
};

template <> struct FieldCodec<glm::quat> {
  static Result<void> Read(glm::quat& out, const nlohmann::json& v, LoadContext&) { return codec::ReadQuat(v, out); }
};

template <> struct FieldCodec<Color> {
  static Result<void> Read(Color& out, const nlohmann::json& v, LoadContext&) { return codec::ReadColor(v, out); }
};

template <> struct FieldCodec<LayerMask> {
  static Result<void> Read(LayerMask& out, const nlohmann::json& v, LoadContext&) {
    return codec::ReadLayerMask(v, out);
  }
};

template <> struct FieldCodec<EventList> {
  static Result<void> Read(EventList& out, const nlohmann::json& v, LoadContext& ctx) {
    return codec::ReadEventList(v, out, ctx);
  }
};

template <typename E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static Result<void> Read(E& out, const nlohmann::json& v, LoadContext&) {
    int value = 0;
    if (auto r = codec::ReadEnum(v, std::type_index(typeid(E)), value); !r) return r;
    out = static_cast<E>(value);
    return {};
  }
};

template <typename T> struct FieldCodec<std::vector<T>> {
  static Result<void> Read(std::vector<T>& out, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_array()) return codec::Expected("a list", v);
    std::vector<T> items(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        if (auto r = FieldCodec<bool>::Read(b, v[i], ctx); !r) return codec::AtIndex(i, r.ErrorMessage());
        items[i] = b;
      } else {
        if (auto r = FieldCodec<T>::Read(items[i], v[i], ctx); !r) return codec::AtIndex(i, r.ErrorMessage());
      }
    }
    out = std::move(items);
    return {};
  }
};

template <typename T> struct FieldCodec<Ref<T>> {
  static Result<void> Read(Ref<T>& out, const nlohmann::json& v, LoadContext& ctx) {
    const TypeInfo* expected = std::is_same_v<T, GameObject> ? nullptr : codec::TypeFor(std::type_index(typeid(T)));
    if (!std::is_same_v<T, GameObject> && !expected) return Error{"reference to an unregistered type"};
    auto r = ctx.ResolveReference(v, expected);
    if (!r) return Error{r.ErrorMessage()};
    Object* o = r.Value();
    if (!o) {
      out.Reset();
      return {};
    }
    T* typed = dynamic_cast<T*>(o);
    if (!typed) return Error{"reference resolves to an object of another type"};
    out = Ref<T>(typed);
    return {};
  }
};

template <typename T> struct FieldCodec<AssetRef<T>> {
  static Result<void> Read(AssetRef<T>& out, const nlohmann::json& v, LoadContext& ctx) {
    if (v.is_null()) {
      out = {};
      return {};
    }
    if (!v.is_string()) return codec::Expected("an asset name", v);
    auto r = ctx.ResolveAsset(std::type_index(typeid(T)), v.get<std::string>());
    if (!r) return Error{r.ErrorMessage()};
    auto typed = std::dynamic_pointer_cast<T>(r.Value());
    if (!typed) return Error{"asset '" + v.get<std::string>() + "' is of another kind"};
    out.name = v.get<std::string>();
    out.asset = std::move(typed);
    return {};
  }
};

/// Records: structs that say `using IsFieldRecord = void;` and are registered with RegisterRecord.
template <typename T> struct FieldCodec<T, std::void_t<typename T::IsFieldRecord>> {
  static Result<void> Read(T& out, const nlohmann::json& v, LoadContext& ctx) {
    T fresh{};
    if (auto r = codec::ReadRecord(v, std::type_index(typeid(T)), &fresh, ctx); !r) return r;
    out = std::move(fresh);
    return {};
  }
};

} // namespace tq
