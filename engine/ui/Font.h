#pragma once
// A scalable font face with a glyph cache rasterised on demand into its own GlyphAtlas.
//
// Fonts come from the system through fontconfig (`LoadSystem`) or from a file (`LoadFile`);
// nothing font-related is shipped with the game. Glyphs are rendered at whole pixel sizes the
// first time they are asked for and kept for the font's lifetime. Code points the font lacks
// show its replacement glyph (U+FFFD when it has one, otherwise its "missing glyph" box).
// Main thread only.

#include "engine/core/Result.h"
#include "engine/ui/GlyphAtlas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tq {

/// One rasterised glyph at one pixel size. Positions are in pixels, y up from the baseline.
struct Glyph {
  std::uint32_t glyphIndex = 0; ///< the face's glyph id (kerning pairs use it)
  float advance = 0.0f;         ///< pen movement to the next glyph, px
  int bearingX = 0;             ///< from the pen to the bitmap's left edge, px
  int bearingY = 0;             ///< from the baseline up to the bitmap's top edge, px
  int width = 0;                ///< bitmap width, px; 0 for blank glyphs such as space
  int height = 0;               ///< bitmap height, px; 0 for blank glyphs
  AtlasRegion region;           ///< where the bitmap sits in the atlas; invalid when blank
  UvRect uv;                    ///< region's UVs, kept current when the atlas page grows

  /// True when the glyph has a bitmap to draw.
  bool HasCoverage() const { return region.Valid(); }
};

/// Vertical metrics of a face at one pixel size, px.
struct FontMetrics {
  float ascender = 0.0f;   ///< baseline to the top of the tallest glyphs (positive)
  float descender = 0.0f;  ///< baseline to the bottom of the lowest glyphs (negative)
  float lineHeight = 0.0f; ///< baseline-to-baseline distance the font asks for
};

class Font {
public:
  /// Largest pixel size glyphs are rendered at; larger requests are clamped to it.
  static constexpr int kMaxPixelSize = 512;

  /// Finds an installed font of `family` through fontconfig (regular style) and loads it. Fails
  /// with a message when no installed font has that family; generic names ("sans-serif",
  /// "monospace", ...) take whatever fontconfig maps them to.
  static Result<std::shared_ptr<Font>> LoadSystem(std::string_view family = "DejaVu Sans");
  /// Starts fontconfig's scan of the installed fonts on a worker thread and returns at once, so
  /// the first LoadSystem finds it done (or waits only for the rest). Once per process; the
  /// worker is joined at exit.
  static void StartSystemScan();
  /// Loads face `faceIndex` of a font file (TrueType, OpenType, Type 1 ...). Fails with a message
  /// naming the file when it is missing, unreadable, not a font, bitmap-only or has no Unicode map.
  static Result<std::shared_ptr<Font>> LoadFile(const std::string& path, int faceIndex = 0);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// The face's family name as the file states it, e.g. "DejaVu Sans".
  const std::string& FamilyName() const { return m_familyName; }
  /// The face's style name, e.g. "Book" or "Bold".
  const std::string& StyleName() const { return m_styleName; }
  /// The file the face was loaded from.
  const std::string& Path() const { return m_path; }

  /// True when the font has its own glyph for `codePoint` (otherwise GetGlyph gives the replacement).
  bool HasCodePoint(char32_t codePoint) const;
  /// The glyph for `codePoint` at `pixelSize` (the em size in px, 1..kMaxPixelSize), rendering it
  /// into the atlas the first time. The reference stays valid until `ClearCache` or destruction.
  const Glyph& GetGlyph(char32_t codePoint, int pixelSize);
  /// Horizontal adjustment between two glyphs drawn side by side, px (usually negative or 0).
  /// Zero when the font has no kerning.
  float Kerning(std::uint32_t leftGlyphIndex, std::uint32_t rightGlyphIndex, int pixelSize) const;
  /// True when the font carries a kerning table.
  bool HasKerning() const;
  /// Ascender, descender and line height at `pixelSize`.
  FontMetrics Metrics(int pixelSize);

  /// The atlas holding this font's glyph bitmaps; the renderer uploads its pages.
  const GlyphAtlas& Atlas() const { return m_atlas; }
  /// Forgets every rendered glyph and empties the atlas (for a change of UI scale, say).
  void ClearCache();

  /// Clamps a requested size into 1..kMaxPixelSize.
  static int ClampPixelSize(int pixelSize);

private:
  struct FreeTypeState;
  struct GlyphCache;

  Font(std::unique_ptr<FreeTypeState> state, std::string path);
  const Glyph& Rasterise(std::uint32_t glyphIndex, int pixelSize);
  void ActivateSize(int pixelSize);
  void RefreshUvs(int page);

  std::unique_ptr<FreeTypeState> m_ft;
  std::unique_ptr<GlyphCache> m_cache;
  GlyphAtlas m_atlas;
  std::string m_path;
  std::string m_familyName;
  std::string m_styleName;
  std::uint32_t m_replacementIndex = 0;
};

} // namespace tq
