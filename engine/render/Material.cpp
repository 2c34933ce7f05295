/*
 * Keeps a material's shader name, the matching kind and two maps of named properties. SetShader
 * and Parse both resolve names through ParseShader, which keeps name and kind in agreement.
 * Setters and assignment raise the revision, while each construction, copies included, draws a new
 * id from one shared counter. LoadFromContent turns a name into a path, reads the JSON and leaves
 * the checking of its contents to Parse.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/io/JsonFile.h"
#include "engine/io/Resources.h"
#include "engine/io/Template.h"
#include "engine/reflect/FieldCodec.h"

#include <atomic>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

// Atomic, so materials constructed on different threads still get different ids. Counting starts
// at 1.
std::uint64_t NextMaterialId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

struct ShaderName {
  std::string_view name;
  ShaderKind kind;
};
// Matching is exact and case-sensitive. The error texts in SetShader and Parse repeat these names,
// so a new entry has to be added there too.
constexpr ShaderName kShaders[] = {
    {"Lit", ShaderKind::Lit},
    {"Lit/Transparent", ShaderKind::LitTransparent},
    {"Unlit", ShaderKind::Unlit},
    {"Unlit/Transparent", ShaderKind::UnlitTransparent},
};

} // namespace

// Stored explicitly, so HasProperty("_Color") is true and Colors() lists it from the start.
Material::Material() : m_id(NextMaterialId()) { m_colors["_Color"] = Color::White(); }

Material::Material(std::string_view shader) : Material() { SetShader(shader); }

// The revision is not copied and restarts at 1. Declaring this constructor also suppresses the
// implicit move, so moving from a material copies it and gives the result a new id.
Material::Material(const Material& other)
    : Asset(other), m_shader(other.m_shader), m_kind(other.m_kind), m_floats(other.m_floats), m_colors(other.m_colors),
      m_id(NextMaterialId()) {}

// Keeps this object's id and advances its own revision: at 7, assigned from a material at 3, it
// becomes 8. Taking over the 3 would repeat a revision this id has already had. Self-assignment
// counts as no change.
Material& Material::operator=(const Material& other) {
  if (this == &other) return *this;
  Asset::operator=(other);
  m_shader = other.m_shader;
  m_kind = other.m_kind;
  m_floats = other.m_floats;
  m_colors = other.m_colors;
  ++m_revision;
  return *this;
}

bool Material::ParseShader(std::string_view shader, ShaderKind& out) {
  for (const ShaderName& s : kShaders)
    if (s.name == shader) {
      // Written only on a match; callers leave their variable uninitialised and read it only after
      // true.
      out = s.kind;
      return true;
    }
  return false;
}

bool Material::SetShader(std::string_view shader) {
  ShaderKind kind;
  if (!ParseShader(shader, kind)) {
    Log::Error("Material '{}': unknown shader '{}' (known: Lit, Lit/Transparent, Unlit, Unlit/Transparent)", name,
               shader);
    return false;
  }
  m_shader = std::string(shader);
  m_kind = kind;
  ++m_revision;
  return true;
}

float Material::GetFloat(std::string_view property) const {
  auto it = m_floats.find(property);
  return it == m_floats.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
  // A refused value leaves both the stored float and the revision as they were.
  if (!std::isfinite(value)) {
    Log::Warning("Material '{}': {} refused the non-finite value {}", name, property, value);
    return;
  }
  // The map compares string_view keys directly, so a std::string is built only when the property
  // is new.
  auto it = m_floats.find(property);
  if (it == m_floats.end())
    m_floats.emplace(std::string(property), value);
  else
    it->second = value;
  ++m_revision;
}

Color Material::GetColor(std::string_view property) const {
  auto it = m_colors.find(property);
  return it == m_colors.end() ? Color::White() : it->second;
}

void Material::SetColor(std::string_view property, Color value) {
  auto it = m_colors.find(property);
  if (it == m_colors.end())
    m_colors.emplace(std::string(property), value);
  else
    it->second = value;
  ++m_revision;
}

bool Material::HasProperty(std::string_view property) const {
  // Floats and colours are separate maps, so one name can exist in both.
  return m_floats.find(property) != m_floats.end() || m_colors.find(property) != m_colors.end();
}

Result<std::shared_ptr<Material>> Material::LoadFromContent(const std::string& name) {
  const auto file = Resources::ContentRoot() / "materials" / (name + ".json");
  auto doc = JsonFile::Read(file);
  if (!doc) return Error{doc.ErrorMessage()};
  return Parse(doc.Value(), file.string());
}

Result<std::shared_ptr<Material>> Material::Parse(const nlohmann::json& doc, const std::string& source) {
  if (!doc.is_object()) return Error{fmt::format("{}: expected an object, got {}", source, codec::Describe(doc))};
  // Starts from the defaults, so a document without "shader" or "_Color" gives a white Lit
  // material. Members are written directly, which leaves the revision at 1, and an error discards
  // the partly filled object.
  auto material = std::make_shared<Material>();
  for (const auto& [key, value] : doc.items()) {
    if (key == "shader") {
      ShaderKind kind;
      // The type is tested first because get<std::string>() throws on other JSON types.
      if (!value.is_string() || !ParseShader(value.get<std::string>(), kind))
        return Error{fmt::format("{}: /shader: expected one of Lit, Lit/Transparent, Unlit, Unlit/Transparent, got {}",
                                 source, value.dump())};
      material->m_shader = value.get<std::string>();
      material->m_kind = kind;
    } else if (key == "floats") {
      if (!value.is_object())
        return Error{fmt::format("{}: /floats: expected an object, got {}", source, codec::Describe(value))};
      for (const auto& [property, number] : value.items()) {
        if (!number.is_number() || !std::isfinite(number.get<double>()))
          return Error{
              fmt::format("{}: /floats/{}: expected a number, got {}", source, property, codec::Describe(number))};
        material->m_floats[property] = number.get<float>();
      }
    } else if (key == "colors") {
      if (!value.is_object())
        return Error{fmt::format("{}: /colors: expected an object, got {}", source, codec::Describe(value))};
      for (const auto& [property, colour] : value.items()) {
        Color c;
        if (auto r = codec::ReadColor(colour, c); !r)
          return Error{fmt::format("{}: /colors/{}: {}", source, property, r.ErrorMessage())};
        material->m_colors[property] = c;
      }
    } else {
      // Refused rather than skipped, so a misspelt key such as "color" is reported instead of
      // silently losing its values.
      return Error{fmt::format("{}: /{}: unknown key (expected shader, floats, colors)", source, key)};
    }
  }
  return material;
}

} // namespace tq
