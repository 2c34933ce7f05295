#pragma once
// The 32 layers' names and which layer pairs touch. Content file "physics.json":
//
//   { "layers": { "8": "Player", "9": "Car", "10": "Screws" },
//     "ignore": [ ["Player", "Screws"], ["Car", 10] ] }
//
// Every pair collides unless listed under "ignore"; a layer is given by name or number. Layer 0
// is "Default" unless renamed. Queries ignore this matrix: they take their own layer mask.

#include "engine/core/Result.h"
#include "engine/reflect/LayerMask.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace tq {

class CollisionMatrix {
public:
  static constexpr int kLayerCount = 32;

  CollisionMatrix();

  /// Reads `file`; a missing file gives the default matrix (everything touches). Errors name the
  /// file and the JSON path.
  static Result<CollisionMatrix> Load(const std::filesystem::path& file);
  /// Parses a document; `file` names it in errors.
  static Result<CollisionMatrix> Parse(const nlohmann::json& doc, const std::string& file);

  /// True when objects on layers `a` and `b` collide and report triggers (0..31; others: false).
  bool Touches(int a, int b) const;
  /// Sets whether layers `a` and `b` touch (both directions).
  void SetTouches(int a, int b, bool touches);
  /// The layers layer `a` touches, as a mask.
  LayerMask TouchedBy(int layer) const;

  /// The layer's name ("" when unnamed).
  const std::string& LayerName(int layer) const;
  /// The layer named `name`, or -1.
  int LayerOf(std::string_view name) const;
  /// A mask of the named layers; unknown names are skipped with a warning.
  LayerMask GetMask(std::initializer_list<std::string_view> names) const;

private:
  std::array<std::uint32_t, kLayerCount> m_rows{};
  std::array<std::string, kLayerCount> m_names{};
};

} // namespace tq
