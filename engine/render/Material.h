#pragma once
// A surface description: the shader that draws it and its named float and colour properties.
//
// Materials loaded from content/materials/<name>.json are shared assets. Copying a Material makes
// an independent instance; renderers hand out such copies from GetMaterials(), so changing one
// object's material leaves every other user of the asset alone.
//
// File: {"shader": "Lit", "floats": {"_Glossiness": 0.4}, "colors": {"_Color": [0.8, 0.1, 0.1]}}
// Shaders: "Lit" (directional light, shadows, ambient, glow while "_Highlighted" is 1),
// "Lit/Transparent" (the same, alpha-blended by the colour's alpha), "Unlit", "Unlit/Transparent".
// Properties the lit shaders read: _Color, _EmissionColor, _Glossiness (0..1), _Metallic (0..1),
// _Highlighted (0 or 1), _HighlightColor.

#include "engine/core/Asset.h"
#include "engine/core/Color.h"
#include "engine/core/Result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace tq {

/// The shader programs the backends know.
enum class ShaderKind { Lit, LitTransparent, Unlit, UnlitTransparent };

class Material : public Asset {
public:
  /// A "Lit" material with white _Color.
  Material();
  /// A material of the named shader; an unknown name logs an error and uses "Lit".
  explicit Material(std::string_view shader);
  Material(const Material& other);
  Material& operator=(const Material& other);

  /// The shader name as given ("Lit", "Lit/Transparent", "Unlit", "Unlit/Transparent").
  const std::string& Shader() const { return m_shader; }
  ShaderKind Kind() const { return m_kind; }
  /// Alpha-blended after the opaque objects, back to front.
  bool IsTransparent() const { return m_kind == ShaderKind::LitTransparent || m_kind == ShaderKind::UnlitTransparent; }
  /// Switches the shader; an unknown name logs an error and changes nothing.
  bool SetShader(std::string_view shader);

  /// Named float; missing reads 0.
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  /// Named colour; missing reads white (so an unset _Color leaves vertex colours as they are).
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color value);
  /// True when a float or colour of this name was set.
  bool HasProperty(std::string_view property) const;

  const std::map<std::string, float, std::less<>>& Floats() const { return m_floats; }
  const std::map<std::string, Color, std::less<>>& Colors() const { return m_colors; }

  /// Unique per instance and never reused; copies get a new one. Renderers sort by it.
  std::uint64_t Id() const { return m_id; }
  /// Bumped by every change.
  std::uint64_t Revision() const { return m_revision; }

  /// Shader kind by name.
  static bool ParseShader(std::string_view shader, ShaderKind& out);
  /// Reads content/materials/<name>.json; the error names the file.
  static Result<std::shared_ptr<Material>> LoadFromContent(const std::string& name);
  /// Builds a material from a parsed document; `source` names it in errors.
  static Result<std::shared_ptr<Material>> Parse(const nlohmann::json& doc, const std::string& source);

private:
  std::string m_shader = "Lit";
  ShaderKind m_kind = ShaderKind::Lit;
  std::map<std::string, float, std::less<>> m_floats;
  std::map<std::string, Color, std::less<>> m_colors;
  std::uint64_t m_id;
  std::uint64_t m_revision = 1;
};

} // namespace tq
