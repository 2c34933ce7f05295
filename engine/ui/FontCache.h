#pragma once
// The fonts UI text draws with, loaded once per family and world from the system, and the
// textures that carry their glyph atlas pages to the renderer.
//
// A page texture holds the atlas page's rows in the atlas's order (top row first), so in the
// texture's bottom-up terms the picture is upside down; text quads compensate by taking v from
// the atlas as it is (see Text). A page texture is the atlas page itself, not a copy; the renderer
// uploads it again when the page changed. Main thread only.

#include "engine/render/DrawList2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/TextLayout.h"

#include <memory>
#include <string_view>

namespace tq {

class Font;

class FontCache {
public:
  /// The family text uses unless it names another.
  static constexpr std::string_view kDefaultFamily = "DejaVu Sans";

  /// The font of `family`, loaded on first use. A family that is not installed falls back to the
  /// default family and then to fontconfig's sans-serif, with one warning; nullptr (and one
  /// error) only when no font can be loaded at all.
  static Font* Get(std::string_view family);
  /// The R8 texture of `page` of the font's atlas; the pointer stays valid until Clear() or until
  /// the font clears its glyphs.
  static const Texture* PageTexture(const Font& font, int page);
  /// The screen quad of one laid-out glyph whose text rectangle starts at `origin` (pixels,
  /// bottom-left, whole pixels keep glyphs texel for texel), tinted `color`.
  static Quad2D ScreenQuad(const Font& font, const GlyphQuad& glyph, glm::vec2 origin, Color color);
  /// Forgets every font and texture of the running world (between tests).
  static void Clear();
};

} // namespace tq
