#include "engine/ui/TextLayout.h"

#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cmath>

namespace tq {

namespace {

// Absorbs float error when a line is exactly as wide as the rectangle.
constexpr float kFitTolerance = 0.01f;
constexpr int kSpacesPerTab = 4;

bool IsBreakSpace(char32_t c) {
  // U+00A0 and U+2007 are the no-break spaces: they space but never break.
  return c == U' ' || c == U'\t' || c == 0x1680 || (c >= 0x2000 && c <= 0x200B && c != 0x2007) || c == 0x205F ||
         c == 0x3000;
}

bool IsLineSeparator(char32_t c) { return c == U'\n' || c == 0x2028 || c == 0x2029; }

// Control characters have no glyph worth showing; a replacement box for each would be noise.
bool IsIgnoredControl(char32_t c) {
  return (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || (c >= 0x7F && c < 0xA0);
}

// Format characters (joiners, direction marks and embeddings, the byte-order mark) steer shaping
// and bidi ordering, which happen before layout; they have no width here.
bool IsFormatCharacter(char32_t c) {
  return (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// Letters of right-to-left scripts (Hebrew, Arabic and their presentation forms, and the rest of
// the right-to-left blocks) and letters that are strongly left to right.
bool IsRightToLeftLetter(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}
bool IsLeftToRightLetter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c < 0x590 && c != 0xD7 && c != 0xF7);
}

float SafeDimension(float value, const char* what) {
  if (!std::isfinite(value)) {
    Log::Warning("Text layout: the rectangle {} is not a finite number; 0 is used", what);
    return 0.0f;
  }
  return std::max(0.0f, value);
}

} // namespace

void TextLayout::Layout(Font& font, std::string_view text, const TextLayoutSettings& settings, TextLayoutResult& out) {
  out.quads.clear();
  out.width = 0.0f;
  out.height = 0.0f;
  out.lineCount = 0;
  out.uvGeneration = font.Atlas().UvGeneration();
  if (settings.fontSize < 1) {
    Log::Warning("Text layout: font size {} px is below 1 px; nothing is drawn", settings.fontSize);
    return;
  }
  int pixelSize = settings.fontSize;
  if (pixelSize > Font::kMaxPixelSize) {
    Log::Warning("Text layout: font size {} px is above {} px; the largest size is used", pixelSize,
                 Font::kMaxPixelSize);
    pixelSize = Font::kMaxPixelSize;
  }
  const float rectWidth = SafeDimension(settings.width, "width");
  const float rectHeight = SafeDimension(settings.height, "height");
  float lineSpacing = settings.lineSpacing;
  if (!std::isfinite(lineSpacing)) {
    Log::Warning("Text layout: line spacing is not a finite number; 1 is used");
    lineSpacing = 1.0f;
  }

  Decode(font, text, pixelSize);
  if (m_chars.empty()) {
    out.uvGeneration = font.Atlas().UvGeneration();
    return;
  }
  BreakLines(rectWidth, settings.wrap);

  const FontMetrics metrics = font.Metrics(pixelSize);
  const float lineStep = metrics.lineHeight * lineSpacing;
  const int lineCount = static_cast<int>(m_lines.size());
  const float blockHeight = metrics.ascender - metrics.descender + static_cast<float>(lineCount - 1) * lineStep;

  const int anchor = static_cast<int>(settings.anchor);
  const int vertical = anchor / 3;   // 0 upper, 1 middle, 2 lower
  const int horizontal = anchor % 3; // 0 left, 1 center, 2 right
  float blockTop = rectHeight;
  if (vertical == 1) {
    blockTop = (rectHeight + blockHeight) * 0.5f;
  } else if (vertical == 2) {
    blockTop = blockHeight;
  }

  float widest = 0.0f;
  for (int lineIndex = 0; lineIndex < lineCount; ++lineIndex) {
    const Line& line = m_lines[static_cast<std::size_t>(lineIndex)];
    widest = std::max(widest, line.width);
    float left = 0.0f;
    if (horizontal == 1) {
      left = (rectWidth - line.width) * 0.5f;
    } else if (horizontal == 2) {
      left = rectWidth - line.width;
    }
    left = std::round(left);
    const float baseline = std::round(blockTop - metrics.ascender - static_cast<float>(lineIndex) * lineStep);

    float pen = 0.0f;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Char& c = m_chars[i];
      const bool lineStart = i == line.begin;
      const float origin = GlyphOrigin(i, pen, lineStart);
      pen = PenAfter(i, pen, lineStart);
      if (c.glyph == nullptr || !c.glyph->HasCoverage()) {
        continue;
      }
      const Glyph& g = *c.glyph;
      GlyphQuad& quad = out.quads.emplace_back();
      quad.x0 = left + std::round(origin) + static_cast<float>(g.bearingX);
      quad.x1 = quad.x0 + static_cast<float>(g.width);
      quad.y1 = baseline + static_cast<float>(g.bearingY);
      quad.y0 = quad.y1 - static_cast<float>(g.height);
      quad.uv = g.uv;
      quad.page = g.region.page;
      quad.codePoint = c.codePoint;
      quad.textOffset = c.textOffset;
      quad.line = lineIndex;
    }
  }

  out.width = widest;
  out.height = blockHeight;
  out.lineCount = lineCount;
  // Read last: rendering the glyphs above may have grown a page, and their UVs were refreshed then.
  out.uvGeneration = font.Atlas().UvGeneration();
}

void TextLayout::Decode(Font& font, std::string_view text, int pixelSize) {
  m_chars.clear();
  m_tabWidth = font.GetGlyph(U' ', pixelSize).advance * kSpacesPerTab;
  std::size_t offset = 0;
  const Glyph* previous = nullptr;
  while (offset < text.size()) {
    const auto start = static_cast<std::uint32_t>(offset);
    char32_t c = Utf8::DecodeNext(text, offset);
    if (c == U'\r') {
      // "\r\n" is one line break; a lone "\r" is one too.
      if (offset < text.size() && text[offset] == '\n') {
        continue;
      }
      c = U'\n';
    }
    if (IsIgnoredControl(c) || IsFormatCharacter(c)) {
      continue;
    }
    Char& ch = m_chars.emplace_back();
    ch.codePoint = c;
    ch.textOffset = start;
    if (IsLineSeparator(c)) {
      ch.newline = true;
      previous = nullptr;
      continue;
    }
    ch.tab = c == U'\t';
    ch.breakSpace = IsBreakSpace(c);
    if (!ch.tab) {
      ch.glyph = &font.GetGlyph(c, pixelSize);
      if (previous != nullptr) {
        ch.kerning = font.Kerning(previous->glyphIndex, ch.glyph->glyphIndex, pixelSize);
      }
    }
    previous = ch.glyph;
  }
}

float TextLayout::GlyphOrigin(std::size_t index, float pen, bool lineStart) const {
  return lineStart ? pen : pen + m_chars[index].kerning;
}

float TextLayout::PenAfter(std::size_t index, float pen, bool lineStart) const {
  const Char& c = m_chars[index];
  if (c.newline) {
    return pen;
  }
  if (c.tab) {
    return m_tabWidth > 0.0f ? (std::floor(pen / m_tabWidth + kFitTolerance) + 1.0f) * m_tabWidth : pen;
  }
  return GlyphOrigin(index, pen, lineStart) + c.glyph->advance;
}

void TextLayout::BreakLines(float maxWidth, bool wrap) {
  m_lines.clear();
  const std::size_t count = m_chars.size();
  std::size_t begin = 0;
  while (true) {
    std::size_t end = begin;
    while (end < count && !m_chars[end].newline) {
      ++end;
    }
    if (wrap && IsVisualRightToLeft(begin, end)) {
      BreakRightToLeft(begin, end, maxWidth);
    } else {
      BreakLeftToRight(begin, end, maxWidth, wrap);
    }
    if (end >= count) {
      return;
    }
    begin = end + 1;
  }
}

// Right-to-left text arrives in visual order (RtlText), so its reading starts at the right end:
// the paragraph's direction is that of the first strong letter seen from the right.
bool TextLayout::IsVisualRightToLeft(std::size_t begin, std::size_t end) const {
  for (std::size_t i = end; i > begin; --i) {
    const char32_t c = m_chars[i - 1].codePoint;
    if (IsRightToLeftLetter(c)) {
      return true;
    }
    if (IsLeftToRightLetter(c)) {
      return false;
    }
  }
  return false;
}

// Greedy first fit. A wrap point is the first space after some visible text; when a glyph would
// cross the width the line ends there, or, with no such space, right before the glyph.
void TextLayout::BreakLeftToRight(std::size_t begin, std::size_t end, float maxWidth, bool wrap) {
  std::size_t lineStart = begin;
  while (true) {
    float pen = 0.0f;
    float contentWidth = 0.0f;
    bool seenVisible = false;
    std::size_t breakIndex = end;
    float breakWidth = 0.0f;
    std::size_t next = end;
    bool ended = false;

    for (std::size_t i = lineStart; i < end; ++i) {
      const Char& c = m_chars[i];
      const float after = PenAfter(i, pen, i == lineStart);
      if (c.breakSpace) {
        if (seenVisible && !m_chars[i - 1].breakSpace) {
          breakIndex = i;
          breakWidth = contentWidth;
        }
        pen = after;
        continue;
      }
      if (wrap && seenVisible && after > maxWidth + kFitTolerance) {
        if (breakIndex < end) {
          m_lines.push_back({lineStart, breakIndex, breakWidth});
          next = breakIndex;
          while (next < i && m_chars[next].breakSpace) {
            ++next;
          }
        } else {
          m_lines.push_back({lineStart, i, contentWidth});
          next = i;
        }
        ended = true;
        break;
      }
      pen = after;
      contentWidth = pen;
      seenVisible = true;
    }

    if (!ended) {
      m_lines.push_back({lineStart, end, contentWidth});
      return;
    }
    lineStart = next;
  }
}

float TextLayout::AdvanceOf(std::size_t index) const {
  const Char& c = m_chars[index];
  if (c.tab) {
    return m_tabWidth;
  }
  return c.glyph != nullptr ? c.glyph->advance : 0.0f;
}

// The mirror of BreakLeftToRight: lines fill from the right end leftwards, so the first words
// read stay on the first line; each line is still drawn left to right from its begin.
void TextLayout::BreakRightToLeft(std::size_t begin, std::size_t end, float maxWidth) {
  std::size_t lineEnd = end;
  while (true) {
    float width = 0.0f;
    bool seenVisible = false;
    std::size_t breakIndex = end; // a space; the line would be (breakIndex, lineEnd)
    float breakWidth = 0.0f;
    bool ended = false;
    for (std::size_t i = lineEnd; i > begin;) {
      --i;
      const Char& c = m_chars[i];
      const float kerning = i + 1 < lineEnd ? m_chars[i + 1].kerning : 0.0f;
      const float after = width + AdvanceOf(i) + kerning;
      if (c.breakSpace) {
        if (seenVisible && !m_chars[i + 1].breakSpace) {
          breakIndex = i;
          breakWidth = width;
        }
        width = after;
        continue;
      }
      if (seenVisible && after > maxWidth + kFitTolerance) {
        std::size_t lineBegin = i + 1;
        float lineWidth = width;
        if (breakIndex < end) {
          lineBegin = breakIndex + 1;
          lineWidth = breakWidth;
        }
        m_lines.push_back({lineBegin, lineEnd, lineWidth});
        lineEnd = lineBegin;
        while (lineEnd > begin && m_chars[lineEnd - 1].breakSpace) {
          --lineEnd;
        }
        ended = true;
        break;
      }
      width = after;
      seenVisible = true;
    }
    if (!ended) {
      m_lines.push_back({begin, lineEnd, width});
      return;
    }
  }
}

} // namespace tq
