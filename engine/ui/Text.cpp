#include "engine/ui/Text.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectSpace.h"

#include <algorithm>
#include <cmath>

namespace tq {

int Text::PixelSize(float scale) const {
  return Font::ClampPixelSize(static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
}

void Text::LayoutIfChanged(Font& f, int pixelSize, float width, float height) {
  // Compared field by field so a steady label costs no copy of its text each frame.
  const bool same = m_hasLayout && m_key.text == text && m_key.font == &f && m_key.pixelSize == pixelSize &&
                    m_key.width == width && m_key.height == height && m_key.anchor == alignment && m_key.wrap == wrap &&
                    m_key.lineSpacing == lineSpacing && m_result.uvGeneration == f.Atlas().UvGeneration();
  if (same) return;
  m_key = Key{text, &f, pixelSize, width, height, alignment, wrap, lineSpacing};
  TextLayoutSettings settings;
  settings.width = width;
  settings.height = height;
  settings.fontSize = pixelSize;
  settings.anchor = alignment;
  settings.wrap = wrap;
  settings.lineSpacing = lineSpacing;
  m_layout.Layout(f, text, settings, m_result);
  m_hasLayout = true;
}

void Text::Populate(const RectSpace& space, const GraphicDrawContext& context) {
  if (text.empty()) return;
  Font* f = FontCache::Get(font);
  if (!f) return;
  const Rect rect = space.ScreenRect();
  LayoutIfChanged(*f, PixelSize(std::abs(space.scale.y)), rect.width, rect.height);

  // Glyph quads sit on whole pixels relative to the rectangle; a whole-pixel origin keeps them
  // texel for texel on screen.
  const glm::vec2 origin(std::round(rect.x), std::round(rect.y));
  const Color c = DrawColor(context.alpha);
  for (const GlyphQuad& g : m_result.quads) Emit(context, FontCache::ScreenQuad(*f, g, origin, c));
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
  m_layout.Layout(*f, text, settings, m_measured);
  return glm::vec2(std::ceil(m_measured.width), std::ceil(m_measured.height)) / scale;
}

void Text::Reflect(TypeRegistry& r) {
  r.Register<Text, Graphic>("Text")
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("wrap", &Text::wrap)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("font", &Text::font)
      .Op("SetText", &Text::SetText)
      .Op("SetFontSize", &Text::SetFontSize);
}

} // namespace tq
