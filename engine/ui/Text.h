#pragma once
// A text label: UTF-8 text laid out in its rectangle with a system font.
//
// `fontSize` is in canvas units; glyphs are rendered at that size times the canvas scale, in
// whole pixels, so text stays crisp at every screen size. `wrap` breaks lines at the
// rectangle's width; text that does not fit in height overflows, placed by `alignment`. Labels
// do not catch pointers unless `raycastTarget` is set. The layout is kept until the text, its
// settings, its rectangle or the font atlas change.
//
// A label whose pixel size keeps changing (under a scale tween, say) is drawn from glyphs at a few
// stepped sizes, stretched to its size, rather than adding a new set of glyphs to the atlas every
// frame; once its size has held for `kSettleFrames` frames it is laid out at its own size again.

#include "engine/ui/FontCache.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <string>
#include <string_view>

namespace tq {

class Font;

class TypeRegistry;

class Text final : public Graphic {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1.0f;
  std::string font = std::string(FontCache::kDefaultFamily); ///< family looked up through fontconfig

  /// Replaces the text (UTF-8; ill-formed bytes show as U+FFFD).
  void SetText(std::string_view value) { text = value; }
  const std::string& GetText() const { return text; }
  void SetFontSize(int size) { fontSize = size; }

  void Populate(const RectSpace& space, const GraphicDrawContext& context) override;
  /// The laid-out size without wrapping (or wrapped at `width` when `wrap`), canvas units.
  std::optional<glm::vec2> PreferredSize(float scale, float width) override;
  /// The glyphs of the last Populate, relative to the rectangle's bottom-left, at the size they
  /// were taken from (drawn stretched while the label's size changes); for tests.
  const TextLayoutResult& LastLayout() const { return m_result; }

  /// Glyph pixel size for a canvas scale.
  int PixelSize(float scale) const;
  /// The size glyphs are taken from while a label's size changes: sizes up to `kExactUpTo` as they
  /// are, larger ones on a ladder of sixth-octave steps.
  static int SteppedPixelSize(int pixelSize);

  static constexpr int kSettleFrames = 30;
  static constexpr int kExactUpTo = 20;

private:
  struct Key {
    std::string text;
    const Font* font = nullptr;
    int pixelSize = 0;
    float width = 0.0f;
    float height = 0.0f;
    TextAnchor anchor = TextAnchor::UpperLeft;
    bool wrap = false;
    float lineSpacing = 1.0f;
  };
  /// Lays the text out again unless the last layout was made for exactly these settings.
  void LayoutIfChanged(Font& f, int pixelSize, float width, float height);

  /// The glyph size to draw with this frame, given the size the label asks for.
  int DrawnPixelSize(int wanted);

  TextLayout m_layout;
  TextLayoutResult m_result;
  TextLayoutResult m_measured;
  Key m_key;
  bool m_hasLayout = false;
  int m_wantedSize = 0;
  int m_heldFrames = 0;
};

} // namespace tq
