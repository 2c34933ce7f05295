/*
 * Keeps the layer names and one 32-bit row per layer, where bit b of row a says whether a and b
 * touch. Parse() starts with everything touching, reads the names, then clears the ignored pairs,
 * so "ignore" can use names from the same document. SetTouches() writes both rows, which keeps the
 * table symmetric and lets Touches() read just one. The first error ends parsing and is returned
 * in place of a half-filled matrix.
 */
#include "engine/physics/CollisionMatrix.h"

#include "engine/core/Log.h"
#include "engine/io/Template.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

constexpr std::uint32_t kAll = 0xFFFFFFFFu;

bool ValidLayer(int layer) { return layer >= 0 && layer < CollisionMatrix::kLayerCount; }

// A layer given by number or by a name the file's "layers" table defines.
Result<int> ReadLayer(const nlohmann::json& v, const CollisionMatrix& matrix) {
  if (v.is_number_integer()) {
    const long long n = v.get<long long>();
    // Checked as a long long before narrowing: 4294967296 cast straight to int would pass as layer
    // 0.
    if (n < 0 || n >= CollisionMatrix::kLayerCount) return Error{"expected a layer number 0..31"};
    return static_cast<int>(n);
  }
  if (v.is_string()) {
    const int layer = matrix.LayerOf(v.get<std::string>());
    if (layer < 0) return Error{fmt::format("no layer is named '{}'", v.get<std::string>())};
    return layer;
  }
  return Error{"expected a layer name or number"};
}

} // namespace

CollisionMatrix::CollisionMatrix() {
  m_rows.fill(kAll);
  m_names[0] = "Default";
}

Result<CollisionMatrix> CollisionMatrix::Load(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return CollisionMatrix();
  auto doc = ReadJsonFile(file);
  if (!doc) return Error{doc.ErrorMessage()};
  return Parse(doc.Value(), file.string());
}

Result<CollisionMatrix> CollisionMatrix::Parse(const nlohmann::json& doc, const std::string& file) {
  auto fail = [&](const std::string& pointer, const std::string& message) {
    return Error{fmt::format("{}: {}: {}", file, pointer.empty() ? "/" : pointer, message)};
  };
  if (!doc.is_object()) return fail("", "expected an object with \"layers\" and \"ignore\"");
  CollisionMatrix matrix;
  // Unknown keys are errors so that a misspelt "ignores" is reported and does not silently leave
  // its pairs colliding.
  for (const auto& [key, value] : doc.items())
    if (key != "layers" && key != "ignore") return fail("/" + key, fmt::format("unknown key '{}'", key));

  if (doc.contains("layers")) {
    const auto& layers = doc["layers"];
    if (!layers.is_object()) return fail("/layers", "expected an object of layer number to name");
    for (const auto& [key, value] : layers.items()) {
      const std::string at = "/layers/" + key;
      int layer = -1;
      try {
        size_t used = 0;
        layer = std::stoi(key, &used);
        // stoi stops at the first character it can't use: "8x" yields 8 with used = 1 against a
        // size of 2, so the key is rejected.
        if (used != key.size()) layer = -1;
      } catch (const std::exception&) {
        layer = -1;
      }
      if (!ValidLayer(layer)) return fail(at, "a layer key is a number 0..31");
      if (!value.is_string() || value.get<std::string>().empty()) return fail(at, "expected a layer name");
      const std::string name = value.get<std::string>();
      const int taken = matrix.LayerOf(name);
      // Names must be unique because LayerOf() returns the first match. Naming a layer what it is
      // already called passes, but "Default" belongs to layer 0 from the start, so layer 3 can
      // take it only once layer 0 has been renamed.
      if (taken >= 0 && taken != layer) return fail(at, fmt::format("layer {} is already named '{}'", taken, name));
      matrix.m_names[static_cast<size_t>(layer)] = name;
    }
  }
  if (doc.contains("ignore")) {
    const auto& pairs = doc["ignore"];
    if (!pairs.is_array()) return fail("/ignore", "expected a list of [layer, layer] pairs");
    for (size_t i = 0; i < pairs.size(); ++i) {
      const std::string at = fmt::format("/ignore/{}", i);
      if (!pairs[i].is_array() || pairs[i].size() != 2) return fail(at, "expected a pair [layer, layer]");
      auto a = ReadLayer(pairs[i][0], matrix);
      if (!a) return fail(at + "/0", a.ErrorMessage());
      auto b = ReadLayer(pairs[i][1], matrix);
      if (!b) return fail(at + "/1", b.ErrorMessage());
      matrix.SetTouches(a.Value(), b.Value(), false);
    }
  }
  return matrix;
}

bool CollisionMatrix::Touches(int a, int b) const {
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return (m_rows[static_cast<size_t>(a)] >> b) & 1u;
}

void CollisionMatrix::SetTouches(int a, int b, bool touches) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Warning("CollisionMatrix: layers {} and {} are not both in 0..31; nothing changed", a, b);
    return;
  }
  // Ignoring layers 8 and 10 clears bit 10 in row 8 and bit 8 in row 10. When both layers are the
  // same, the second call just repeats the first.
  auto set = [touches](std::uint32_t& row, int bit) {
    if (touches)
      row |= 1u << bit;
    else
      row &= ~(1u << bit);
  };
  set(m_rows[static_cast<size_t>(a)], b);
  set(m_rows[static_cast<size_t>(b)], a);
}

LayerMask CollisionMatrix::TouchedBy(int layer) const {
  return ValidLayer(layer) ? LayerMask{m_rows[static_cast<size_t>(layer)]} : LayerMask{};
}

const std::string& CollisionMatrix::LayerName(int layer) const {
  // Static, so the reference returned for an invalid layer stays valid.
  static const std::string kNone;
  return ValidLayer(layer) ? m_names[static_cast<size_t>(layer)] : kNone;
}

int CollisionMatrix::LayerOf(std::string_view name) const {
  // Unnamed layers hold empty strings, so without this check an empty name would match the first
  // of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (m_names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

// Layers 8 and 10 give 0x100 | 0x400 = 0x500; if no name is known the mask stays as it was
// default-constructed.
LayerMask CollisionMatrix::GetMask(std::initializer_list<std::string_view> names) const {
  LayerMask mask;
  for (std::string_view name : names) {
    const int layer = LayerOf(name);
    if (layer < 0)
      Log::Warning("CollisionMatrix: no layer is named '{}'", name);
    else
      mask.bits |= 1u << layer;
  }
  return mask;
}

} // namespace tq
