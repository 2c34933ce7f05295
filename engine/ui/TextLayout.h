#pragma once
// Lays out a UTF-8 string inside a rectangle as glyph quads for the renderer.
//
// Coordinates are pixels relative to the rectangle's bottom-left corner, y up. Lines break at
// explicit newlines ("\n", "\r\n", "\r", U+2028, U+2029) and, with wrapping on, at spaces so that
// no line is wider than the rectangle; a word wider than a whole line is broken between
// characters. Spaces at a wrap point are dropped; leading spaces after a newline are kept. Text
// taller than the rectangle overflows it, placed by the anchor. Tabs advance to the next stop
// every four spaces. Right-to-left paragraphs come in visual order (already reordered and joined
// by the localisation) and wrap from their right end, where their reading starts, so the first
// words stay on the first line. Format characters (joiners, direction marks) take no room.
// Quads sit on whole pixels so glyph bitmaps are drawn texel for texel.
//
// A TextLayout keeps its scratch buffers between calls: laying the same text out again into the
// same result allocates nothing once every glyph is in the atlas.

#include "engine/ui/GlyphAtlas.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tq {

class Font;
struct Glyph;

/// Where the text block sits in its rectangle: vertical part first, then horizontal.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

/// What to lay out the text into, and how.
struct TextLayoutSettings {
  float width = 0.0f;                        ///< rectangle width, px; the wrap width
  float height = 0.0f;                       ///< rectangle height, px
  int fontSize = 14;                         ///< em size, px (1..Font::kMaxPixelSize)
  TextAnchor anchor = TextAnchor::UpperLeft; ///< placement of the block and of each line
  bool wrap = false;                         ///< break lines that would be wider than `width`
  float lineSpacing = 1.0f;                  ///< multiple of the font's line height between baselines
};

/// One glyph to draw: a screen rectangle and the atlas texels that fill it.
struct GlyphQuad {
  float x0 = 0.0f;              ///< left edge, px
  float y0 = 0.0f;              ///< bottom edge, px
  float x1 = 0.0f;              ///< right edge, px
  float y1 = 0.0f;              ///< top edge, px
  UvRect uv;                    ///< (u0, v0) goes on the top-left corner (x0, y1)
  int page = 0;                 ///< atlas page to sample
  char32_t codePoint = 0;       ///< the character drawn (U+FFFD for ill-formed input)
  std::uint32_t textOffset = 0; ///< byte offset of the character in the laid-out string
  int line = 0;                 ///< line index, 0 at the top
};

/// The laid-out text.
struct TextLayoutResult {
  std::vector<GlyphQuad> quads;   ///< one per visible glyph, in text order
  float width = 0.0f;             ///< widest line, px (trailing spaces not counted)
  float height = 0.0f;            ///< from the first line's ascender to the last line's descender, px
  int lineCount = 0;              ///< 0 for empty text; "a\n" has two lines
  std::uint64_t uvGeneration = 0; ///< the atlas's UvGeneration() the UVs belong to
};

class TextLayout {
public:
  /// Lays `text` out with `font` into `out`, replacing its contents and reusing its capacity.
  /// Renders missing glyphs into the font's atlas. A font size below 1 logs a warning and gives an
  /// empty result; one above the maximum is clamped. Called by text components when their text,
  /// settings or font changed, or when the atlas's UvGeneration() moved past `out.uvGeneration`.
  void Layout(Font& font, std::string_view text, const TextLayoutSettings& settings, TextLayoutResult& out);

private:
  struct Char {
    char32_t codePoint = 0;
    std::uint32_t textOffset = 0;
    const Glyph* glyph = nullptr; // null for newlines
    float kerning = 0.0f;         // adjustment against the previous character
    bool newline = false;
    bool breakSpace = false;
    bool tab = false;
  };
  struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0.0f;
  };

  void Decode(Font& font, std::string_view text, int pixelSize);
  void BreakLines(float maxWidth, bool wrap);
  bool IsVisualRightToLeft(std::size_t begin, std::size_t end) const;
  void BreakLeftToRight(std::size_t begin, std::size_t end, float maxWidth, bool wrap);
  void BreakRightToLeft(std::size_t begin, std::size_t end, float maxWidth);
  float AdvanceOf(std::size_t index) const;
  float GlyphOrigin(std::size_t index, float pen, bool lineStart) const;
  float PenAfter(std::size_t index, float pen, bool lineStart) const;

  std::vector<Char> m_chars;
  std::vector<Line> m_lines;
  float m_tabWidth = 0.0f;
};

} // namespace tq
