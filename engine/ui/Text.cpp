/*
 * Draws a label by choosing a glyph size, laying the text out only when something relevant
 * changed, and emitting one quad per glyph. Populate runs these steps in order and keeps its
 * layout in m_result between frames. PreferredSize measures separately, at the exact size and
 * without touching that cached layout.
 */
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

int Text::SteppedPixelSize(int pixelSize) {
  if (pixelSize <= kExactUpTo) return pixelSize;
  // Six steps per doubling: 50 gives log2 * 6 = 33.9, rounded to 34, and 2^(34/6) is 51. Every
  // size from 48 to 53 lands on that same 51.
  const double steps = std::round(std::log2(static_cast<double>(pixelSize)) * 6.0);
  return Font::ClampPixelSize(static_cast<int>(std::lround(std::exp2(steps / 6.0))));
}

int Text::DrawnPixelSize(int wanted) {
  // The count is of calls, not time: a change resets it to 0, and the exact size returns on the
  // 30th following call with the same size. Zero in m_wantedSize means no size was asked for yet.
  if (wanted != m_wantedSize) {
    // A label's first size is its own; only a change afterwards counts as moving.
    m_heldFrames = m_wantedSize == 0 ? kSettleFrames : 0;
    m_wantedSize = wanted;
  } else if (m_heldFrames < kSettleFrames) {
    ++m_heldFrames;
  }
  return m_heldFrames >= kSettleFrames ? wanted : SteppedPixelSize(wanted);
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
  const float scale = std::abs(space.scale.y);
  const int drawn = DrawnPixelSize(PixelSize(scale));
  // Stepped glyphs are laid out in the rectangle shrunk by the stretch they are drawn with.
  const float stretch = drawn == m_wantedSize ? 1.0f : static_cast<float>(fontSize) * scale / static_cast<float>(drawn);
  LayoutIfChanged(*f, drawn, rect.width / stretch, rect.height / stretch);

  // Glyph quads sit on whole pixels relative to the rectangle; a whole-pixel origin keeps them
  // texel for texel on screen.
  const glm::vec2 origin(std::round(rect.x), std::round(rect.y));
  const Color c = DrawColor(context.alpha);
  for (const GlyphQuad& g : m_result.quads) {
    Quad2D quad = FontCache::ScreenQuad(*f, g, origin, c);
    if (stretch != 1.0f) {
      quad.min = origin + (quad.min - origin) * stretch;
      quad.max = origin + (quad.max - origin) * stretch;
    }
    Emit(context, quad);
  }
}

std::optional<glm::vec2> Text::PreferredSize(float scale, float width) {
  Font* f = FontCache::Get(font);
  // Written as a negated comparison so that a NaN scale is rejected too; the result is divided by
  // scale.
  if (!f || !(scale > 0.0f)) return glm::vec2(0.0f);
  if (text.empty()) return glm::vec2(0.0f);
  TextLayoutSettings settings;
  settings.width = wrap ? std::max(width * scale, 1.0f) : 1.0e7f;
  settings.height = 1.0e7f;
  settings.fontSize = PixelSize(scale);
  settings.wrap = wrap;
  settings.lineSpacing = lineSpacing;
  m_layout.Layout(*f, text, settings, m_measured);
  // Rounded up in pixels before returning to canvas units, so 150.2 px at scale 2 gives 75.5.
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
