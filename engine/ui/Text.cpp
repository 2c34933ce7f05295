#include "engine/ui/Text.h"

#include "engine/ui/Font.h"
#include "engine/ui/RectSpace.h"

#include <algorithm>
#include <cmath>

namespace tq {

int Text::PixelSize(float scale) const {
  return Font::ClampPixelSize(static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
}

void Text::LayoutIfChanged(Font& f, const Key& key) {
  if (m_hasLayout && key == m_key && m_result.uvGeneration == f.Atlas().UvGeneration()) return;
  TextLayoutSettings settings;
  settings.width = key.width;
  settings.height = key.height;
  settings.fontSize = key.pixelSize;
  settings.anchor = key.anchor;
  settings.wrap = key.wrap;
  settings.lineSpacing = key.lineSpacing;
  m_layout.Layout(f, key.text, settings, m_result);
  m_key = key;
  m_hasLayout = true;
}

void Text::Populate(const RectSpace& space, const GraphicDrawContext& context) {
  if (text.empty()) return;
  Font* f = FontCache::Get(font);
  if (!f) return;
  const Rect rect = space.ScreenRect();
  Key key{text, f, PixelSize(std::abs(space.scale.y)), rect.width, rect.height, alignment, wrap, lineSpacing};
  LayoutIfChanged(*f, key);

  // Glyph quads sit on whole pixels relative to the rectangle; a whole-pixel origin keeps them
  // texel for texel on screen.
  const glm::vec2 origin(std::round(rect.x), std::round(rect.y));
  const Color c = DrawColor(context.alpha);
  for (const GlyphQuad& g : m_result.quads) {
    Quad2D quad;
    quad.min = origin + glm::vec2(g.x0, g.y0);
    quad.max = origin + glm::vec2(g.x1, g.y1);
    // The page texture holds the atlas rows top first, so v runs as in the atlas: the glyph's
    // bottom edge takes v1 and its top edge v0.
    quad.uvMin = {g.uv.u0, g.uv.v1};
    quad.uvMax = {g.uv.u1, g.uv.v0};
    quad.color = c;
    quad.texture = FontCache::PageTexture(*f, g.page);
    Emit(context, quad);
  }
}

std::optional<glm::vec2> Text::PreferredSize(float scale, float width) {
  Font* f = FontCache::Get(font);
  if (!f || !(scale > 0.0f)) return glm::vec2(0.0f);
  if (text.empty()) return glm::vec2(0.0f);
  TextLayoutSettings settings;
  settings.width = wrap ? std::max(width * scale, 1.0f) : 1.0e7f;
  settings.height = 1.0e7f;
  settings.fontSize = PixelSize(scale);
  settings.wrap = wrap;
  settings.lineSpacing = lineSpacing;
  TextLayoutResult measured;
  m_layout.Layout(*f, text, settings, measured);
  return glm::vec2(std::ceil(measured.width), std::ceil(measured.height)) / scale;
}

} // namespace tq
