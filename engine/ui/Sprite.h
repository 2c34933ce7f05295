#pragma once
// A picture UI images draw: an RGBA8 texture with its size in pixels.
//
// Sprites load by resource name from content/sprites/<name>.png, or are made in code from an
// Image (downloaded icons). Names under "Builtin/" are drawn in code and need no file:
// "Builtin/Circle" (a filled disc) and "Builtin/Ring" (a circle outline), both white with soft
// edges, for tinting.

#include "engine/core/Asset.h"
#include "engine/core/Result.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>

namespace tq {

class Image;

class Sprite final : public Asset {
public:
  /// The texture to draw, rows bottom-up.
  const Texture& GetTexture() const { return m_texture; }
  /// Size in pixels.
  int Width() const { return m_texture.width; }
  int Height() const { return m_texture.height; }

  /// A sprite over the whole of `image` (row 0 at the top, as images are stored).
  static std::shared_ptr<Sprite> FromImage(const Image& image);
  /// A built-in sprite by its full name ("Builtin/Circle"), or nullptr for an unknown one.
  static std::shared_ptr<Sprite> Builtin(std::string_view name);
  /// The resource loader: a built-in name, else content/sprites/<name>.png; errors name the file.
  static Result<std::shared_ptr<Sprite>> Load(const std::string& name);

private:
  Texture m_texture;
};

} // namespace tq
