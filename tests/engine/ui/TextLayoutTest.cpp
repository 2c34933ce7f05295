/*
 * Lays out strings with the system font and checks the resulting glyph quads, line count and block
 * size. Real font metrics differ between systems, so expectations are derived from the font's own
 * metrics and advances, or by measuring substrings with a second layout. The helpers turn a quad
 * back into its pen position and baseline, and a line back into its source text, which lets the
 * tests compare typographic positions instead of ink edges. Coordinates have y running upwards, so
 * later lines have smaller baselines. The font is shared within a test suite, while each test has
 * its own layout object.
 */
#include "engine/ui/TextLayout.h"

#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tq {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
  // Runs once per suite. On failure the pointer stays null and SetUp reports it. The parameterised
  // suite below inherits this pair of functions, so the font is loaded again for it after the
  // other suite has released it.
  static void SetUpTestSuite() {
    auto loaded = Font::LoadSystem();
    if (loaded.Ok()) {
      s_font = loaded.Value();
    }
  }
  static void TearDownTestSuite() { s_font.reset(); }
  // A fatal failure here keeps the test body from running, which is why the bodies can use the
  // font without checking it.
  void SetUp() override { ASSERT_NE(s_font, nullptr) << "the system font did not load"; }

  // Starts from an empty result on each call, so nothing carries over from an earlier layout
  // except what the layout object and the font hold themselves.
  TextLayoutResult Run(std::string_view text, const TextLayoutSettings& settings) {
    TextLayoutResult result;
    m_layout.Layout(*s_font, text, settings, result);
    return result;
  }

  // Sets only the box and the font size. Wrapping, anchor and line spacing keep their defaults: no
  // wrapping, upper left and single spacing.
  static TextLayoutSettings Box(float width, float height, int size = 20) {
    TextLayoutSettings s;
    s.width = width;
    s.height = height;
    s.fontSize = size;
    return s;
  }

  // A quad does not record its font size, so the caller must pass the size it was laid out with;
  // another size would give the wrong bearings.
  const Glyph& GlyphOf(const GlyphQuad& q, int size) const { return s_font->GetGlyph(q.codePoint, size); }
  // Where the pen stood for this glyph, and where the glyph's baseline is.
  float OriginOf(const GlyphQuad& q, int size) const { return q.x0 - static_cast<float>(GlyphOf(q, size).bearingX); }
  // The upper edge of the quad lies bearingY above the baseline. With y1 at 90 and a bearing of 14
  // the baseline is at 76.
  float BaselineOf(const GlyphQuad& q, int size) const { return q.y1 - static_cast<float>(GlyphOf(q, size).bearingY); }

  // Keeps the order of the result. Spaces and line breaks have no quads, so a blank line gives an
  // empty list.
  static std::vector<GlyphQuad> LineQuads(const TextLayoutResult& r, int line) {
    std::vector<GlyphQuad> quads;
    for (const GlyphQuad& q : r.quads) {
      if (q.line == line) {
        quads.push_back(q);
      }
    }
    return quads;
  }

  // The source text of one laid-out line, from its first to its last visible ASCII glyph.
  static std::string LineText(const std::string& text, const TextLayoutResult& r, int line) {
    const auto quads = LineQuads(r, line);
    if (quads.empty()) {
      return {};
    }
    // The end is the last glyph's byte offset plus one, which is right only if that glyph is a
    // single byte. For "two" in "one\ntwo" the offsets run from 4 to 6, so 6 + 1 - 4 = 3 bytes are
    // taken.
    return text.substr(quads.front().textOffset, quads.back().textOffset + 1 - quads.front().textOffset);
  }

  // Natural width on a single line: the box is far wider than the texts measured here and wrapping
  // is off.
  float Width(std::string_view text, int size) { return Run(text, Box(10000.0f, 100.0f, size)).width; }

  static std::shared_ptr<Font> s_font;
  TextLayout m_layout;
};

std::shared_ptr<Font> TextLayoutTest::s_font;

// The two fractions serve as factors in the checks, so a single formula covers all nine anchors.
struct AnchorCase {
  TextAnchor anchor;
  float horizontal; // 0 left, 0.5 center, 1 right
  float vertical;   // 1 top, 0.5 middle, 0 bottom
  const char* name;
};

class TextLayoutAnchorTest : public TextLayoutTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(TextLayoutAnchorTest, PlacesTheBlockAtTheAnchor) {
  const AnchorCase& c = GetParam();
  constexpr float kW = 300.0f;
  constexpr float kH = 100.0f;
  constexpr int kSize = 20;
  TextLayoutSettings s = Box(kW, kH, kSize);
  s.anchor = c.anchor;
  const TextLayoutResult r = Run("Hg", s);
  // Fatal, because the lines below index the first two quads.
  ASSERT_EQ(r.quads.size(), 2u);
  ASSERT_EQ(r.lineCount, 1);

  const FontMetrics m = s_font->Metrics(kSize);
  const float left = OriginOf(r.quads[0], kSize);
  const float baseline = BaselineOf(r.quads[0], kSize);
  // The g reaches below the line and the H does not, so equal baselines show that glyphs are
  // aligned by baseline and not by their lower edges.
  EXPECT_EQ(BaselineOf(r.quads[1], kSize), baseline);
  // The descender is negative, being measured upwards from the baseline, so subtracting it adds to
  // the height.
  EXPECT_NEAR(r.height, m.ascender - m.descender, 0.01f);

  // Compares the same fraction of the block and of the box: left edges for 0, centres for 0.5 and
  // right edges for 1. The tolerance of a pixel allows for glyphs being moved to whole pixels.
  EXPECT_NEAR(left + r.width * c.horizontal, kW * c.horizontal, 1.0f) << "left edge " << left;
  const float top = baseline + m.ascender;
  const float bottom = baseline + m.descender;
  // The same idea upwards from the bottom: at 0.5 the middle of the block must be at 50, and at 1
  // its top must be at 100.
  EXPECT_NEAR(bottom + (top - bottom) * c.vertical, kH * c.vertical, 1.0f) << "baseline " << baseline;
}

// The last argument builds each test's name from the row. Such names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Anchors, TextLayoutAnchorTest,
                         ::testing::Values(AnchorCase{TextAnchor::UpperLeft, 0.0f, 1.0f, "UpperLeft"},
                                           AnchorCase{TextAnchor::UpperCenter, 0.5f, 1.0f, "UpperCenter"},
                                           AnchorCase{TextAnchor::UpperRight, 1.0f, 1.0f, "UpperRight"},
                                           AnchorCase{TextAnchor::MiddleLeft, 0.0f, 0.5f, "MiddleLeft"},
                                           AnchorCase{TextAnchor::MiddleCenter, 0.5f, 0.5f, "MiddleCenter"},
                                           AnchorCase{TextAnchor::MiddleRight, 1.0f, 0.5f, "MiddleRight"},
                                           AnchorCase{TextAnchor::LowerLeft, 0.0f, 0.0f, "LowerLeft"},
                                           AnchorCase{TextAnchor::LowerCenter, 0.5f, 0.0f, "LowerCenter"},
                                           AnchorCase{TextAnchor::LowerRight, 1.0f, 0.0f, "LowerRight"}),
                         [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

TEST_F(TextLayoutTest, EachLineIsAlignedOnItsOwnAndTheBlockAsAWhole) {
  constexpr int kSize = 16;
  const FontMetrics m = s_font->Metrics(kSize);
  for (TextAnchor anchor : {TextAnchor::MiddleCenter, TextAnchor::LowerRight}) {
    TextLayoutSettings s = Box(400.0f, 300.0f, kSize);
    s.anchor = anchor;
    // The three lines differ clearly in width, so aligning only the block and leaving its lines
    // flush left would fail the check on the short ones.
    const TextLayoutResult r = Run("Hi\nHello there\nH", s);
    ASSERT_EQ(r.lineCount, 3);
    const float kCenter = 200.0f;
    for (int line = 0; line < 3; ++line) {
      const auto quads = LineQuads(r, line);
      ASSERT_FALSE(quads.empty());
      const float left = OriginOf(quads.front(), kSize);
      // Where the pen ends after the last glyph. Its advance belongs to the line's width even
      // where the ink stops earlier.
      const float right = OriginOf(quads.back(), kSize) + GlyphOf(quads.back(), kSize).advance;
      if (anchor == TextAnchor::MiddleCenter) {
        EXPECT_NEAR((left + right) * 0.5f, kCenter, 1.5f) << "line " << line;
      } else {
        EXPECT_NEAR(right, 400.0f, 1.5f) << "line " << line;
      }
    }
    // The block reaches from the first line's ascender to the last line's descender, so the inner
    // lines play no part in its extent.
    const float top = BaselineOf(LineQuads(r, 0).front(), kSize) + m.ascender;
    const float bottom = BaselineOf(LineQuads(r, 2).front(), kSize) + m.descender;
    EXPECT_NEAR(top - bottom, r.height, 1.0f);
    if (anchor == TextAnchor::MiddleCenter) {
      EXPECT_NEAR((top + bottom) * 0.5f, 150.0f, 1.0f);
    } else {
      EXPECT_NEAR(bottom, 0.0f, 1.0f);
    }
  }
}

TEST_F(TextLayoutTest, WrapsAtSpacesSoNoLineIsWiderThanTheRectangle) {
  constexpr int kSize = 16;
  constexpr float kW = 120.0f;
  const std::string text = "the quick brown fox jumps over the lazy dog and keeps running";
  TextLayoutSettings s = Box(kW, 200.0f, kSize);
  s.wrap = true;
  const TextLayoutResult r = Run(text, s);
  ASSERT_GT(r.lineCount, 3);
  // The reported width is that of the widest line, so this bounds all lines at once.
  EXPECT_LE(r.width, kW);

  std::string rejoined;
  for (int line = 0; line < r.lineCount; ++line) {
    const std::string lineText = LineText(text, r, line);
    ASSERT_FALSE(lineText.empty()) << "line " << line;
    const std::size_t begin = LineQuads(r, line).front().textOffset;
    const std::size_t end = begin + lineText.size();
    EXPECT_TRUE(begin == 0 || text[begin - 1] == ' ') << "line " << line << " starts inside a word: " << lineText;
    EXPECT_TRUE(end == text.size() || text[end] == ' ') << "line " << line << " ends inside a word: " << lineText;
    EXPECT_LE(Width(lineText, kSize), kW) << lineText;
    // Exact comparison: a space kept at the start of a wrapped line would push the first glyph
    // right by the width of that space.
    EXPECT_EQ(OriginOf(LineQuads(r, line).front(), kSize), 0.0f) << "the space at a wrap point is dropped";
    if (line + 1 < r.lineCount) {
      const std::string next = LineText(text, r, line + 1);
      const std::string firstWord = next.substr(0, next.find(' '));
      // Lines must be filled greedily. Breaking too early would still satisfy the width limit, so
      // this measures the line with the next word added and expects it to be too wide.
      EXPECT_GT(Width(lineText + " " + firstWord, kSize), kW)
          << "'" << firstWord << "' would have fit on: " << lineText;
    }
    rejoined += (line == 0 ? "" : " ") + lineText;
  }
  // Putting one space back per break must restore the text, which shows that no word was lost,
  // repeated or moved.
  EXPECT_EQ(rejoined, text);

  s.wrap = false;
  const TextLayoutResult unwrapped = Run(text, s);
  EXPECT_EQ(unwrapped.lineCount, 1);
  EXPECT_GT(unwrapped.width, kW);
}

TEST_F(TextLayoutTest, AWordLongerThanTheLineBreaksBetweenCharacters) {
  constexpr int kSize = 16;
  constexpr float kW = 60.0f;
  const std::string word = "Supercalifragilisticexpialidocious";
  TextLayoutSettings s = Box(kW, 200.0f, kSize);
  s.wrap = true;
  const TextLayoutResult r = Run("a " + word, s);
  // One quad for each letter of the word and one for the "a"; the space between them draws
  // nothing.
  ASSERT_EQ(r.quads.size(), word.size() + 1);
  EXPECT_EQ(LineText("a " + word, r, 0), "a") << "the long word starts on a line of its own";
  ASSERT_GE(r.lineCount, 4);

  std::string rejoined;
  for (int line = 1; line < r.lineCount; ++line) {
    const std::string piece = LineText("a " + word, r, line);
    ASSERT_FALSE(piece.empty());
    EXPECT_LE(Width(piece, kSize), kW) << piece;
    if (line + 1 < r.lineCount) {
      const std::string next = LineText("a " + word, r, line + 1);
      // The counterpart of the greedy check for words, one character at a time: the first letter
      // of the next line must not have fitted on this one.
      EXPECT_GT(Width(piece + next.substr(0, 1), kSize), kW) << "line '" << piece << "' broke early";
    }
    rejoined += piece;
  }
  EXPECT_EQ(rejoined, word);
}

TEST_F(TextLayoutTest, ARectangleNarrowerThanAnyGlyphGivesOneGlyphPerLine) {
  TextLayoutSettings s = Box(1.0f, 50.0f, 16);
  s.wrap = true;
  const TextLayoutResult r = Run("abc de", s);
  // Each line takes at least one glyph even if that is too wide, otherwise the layout could not
  // advance. The space vanishes at a break and gets no line, so six characters make five lines.
  EXPECT_EQ(r.lineCount, 5);
  ASSERT_EQ(r.quads.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.quads[static_cast<std::size_t>(i)].line, i);
  }
}

TEST_F(TextLayoutTest, ExplicitNewlinesStartLinesOneLineHeightApart) {
  constexpr int kSize = 18;
  const FontMetrics m = s_font->Metrics(kSize);
  // Covers four kinds of break: LF, CR LF, a lone CR and the three UTF-8 bytes of U+2028. CR LF
  // must count once, or there would be six lines. The literal is split because the f of "five"
  // would otherwise be read as another hex digit of the escape before it.
  const std::string text = "one\ntwo\r\nthree\rfour\xE2\x80\xA8"
                           "five";
  const TextLayoutResult r = Run(text, Box(400.0f, 300.0f, kSize));
  ASSERT_EQ(r.lineCount, 5);
  const std::vector<std::string> expected = {"one", "two", "three", "four", "five"};
  float previous = 0.0f;
  for (int line = 0; line < 5; ++line) {
    EXPECT_EQ(LineText(text, r, line), expected[static_cast<std::size_t>(line)]);
    const auto quads = LineQuads(r, line);
    const float baseline = BaselineOf(quads.front(), kSize);
    for (const GlyphQuad& q : quads) {
      EXPECT_EQ(BaselineOf(q, kSize), baseline);
    }
    if (line == 0) {
      EXPECT_NEAR(baseline, 300.0f - m.ascender, 1.0f);
    } else {
      EXPECT_NEAR(previous - baseline, m.lineHeight, 1.0f);
    }
    previous = baseline;
  }
  // Five lines have four gaps between baselines; the outer two lines add only one ascender and one
  // descender.
  EXPECT_NEAR(r.height, m.ascender - m.descender + 4.0f * m.lineHeight, 0.01f);
}

TEST_F(TextLayoutTest, EmptyLinesCount) {
  const FontMetrics m = s_font->Metrics(20);
  // Each break opens a further line, so two breaks make three lines. They have height but no
  // width.
  const TextLayoutResult blank = Run("\n\n", Box(100.0f, 100.0f));
  EXPECT_EQ(blank.lineCount, 3);
  EXPECT_TRUE(blank.quads.empty());
  EXPECT_NEAR(blank.height, m.ascender - m.descender + 2.0f * m.lineHeight, 0.01f);
  EXPECT_EQ(blank.width, 0.0f);

  EXPECT_EQ(Run("a\n", Box(100.0f, 100.0f)).lineCount, 2);

  // Empty text is a case of its own: no line at all and zero height, unlike a blank line.
  const TextLayoutResult empty = Run("", Box(100.0f, 100.0f));
  EXPECT_EQ(empty.lineCount, 0);
  EXPECT_TRUE(empty.quads.empty());
  EXPECT_EQ(empty.width, 0.0f);
  EXPECT_EQ(empty.height, 0.0f);
}

TEST_F(TextLayoutTest, LineSpacingScalesTheDistanceBetweenBaselines) {
  constexpr int kSize = 20;
  const float lineHeight = s_font->Metrics(kSize).lineHeight;
  for (float spacing : {0.5f, 1.0f, 2.0f}) {
    TextLayoutSettings s = Box(200.0f, 200.0f, kSize);
    s.lineSpacing = spacing;
    const TextLayoutResult r = Run("A\nA", s);
    ASSERT_EQ(r.quads.size(), 2u);
    // Baselines are rounded to whole pixels, so the distance may be off by up to a pixel.
    EXPECT_NEAR(BaselineOf(r.quads[0], kSize) - BaselineOf(r.quads[1], kSize), lineHeight * spacing, 1.0f);
  }
}

TEST_F(TextLayoutTest, MultibyteTextGivesOneQuadPerVisibleGlyph) {
  const std::string text = "Gr\xC3\xB6\xC3\x9F"
                           "e \xE2\x82\xAC"; // "Größe €"
  const TextLayoutResult r = Run(text, Box(300.0f, 50.0f));
  ASSERT_EQ(r.quads.size(), 6u);
  const std::u32string expected = U"Gr\u00F6\u00DFe\u20AC";
  // Offsets count bytes, not characters: the two letters after "Gr" take two bytes each, and the
  // skipped 7 is the space.
  const std::vector<std::uint32_t> offsets = {0, 1, 2, 4, 6, 8};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(r.quads[i].codePoint, expected[i]) << i;
    EXPECT_EQ(r.quads[i].textOffset, offsets[i]) << i;
    EXPECT_EQ(r.quads[i].page, GlyphOf(r.quads[i], 20).region.page);
  }
  for (std::size_t i = 1; i < 6; ++i) {
    EXPECT_GT(OriginOf(r.quads[i], 20), OriginOf(r.quads[i - 1], 20));
  }
}

TEST_F(TextLayoutTest, IllFormedBytesShowTheReplacementGlyph) {
  // The byte FF never occurs in UTF-8. It must yield one replacement glyph and use up a single
  // byte, so B keeps offset 2. The literal is split because B is also a hex digit.
  const TextLayoutResult r = Run("A\xFF"
                                 "B",
                                 Box(300.0f, 50.0f));
  ASSERT_EQ(r.quads.size(), 3u);
  EXPECT_EQ(r.quads[1].codePoint, Utf8::kReplacement);
  EXPECT_EQ(r.quads[2].textOffset, 2u);
}

TEST_F(TextLayoutTest, QuadsSitOnWholePixelsAndMatchTheirAtlasTexels) {
  // Centring in an odd-sized box with a spacing of 1.13 leads to fractional positions, so whole
  // numbers in the result depend on rounding.
  TextLayoutSettings s = Box(237.0f, 91.0f, 15);
  s.anchor = TextAnchor::MiddleCenter;
  s.wrap = true;
  s.lineSpacing = 1.13f;
  const TextLayoutResult r = Run("Sphinx of black quartz, judge my vow! 0123456789", s);
  ASSERT_FALSE(r.quads.empty());
  const GlyphAtlas& atlas = s_font->Atlas();
  for (const GlyphQuad& q : r.quads) {
    for (float v : {q.x0, q.y0, q.x1, q.y1}) {
      EXPECT_EQ(v, std::round(v));
    }
    ASSERT_GE(q.page, 0);
    ASSERT_LT(q.page, atlas.PageCount());
    // The span in texels must equal the span in pixels. Any difference would make the glyph be
    // resampled and look blurred.
    EXPECT_NEAR((q.uv.u1 - q.uv.u0) * static_cast<float>(atlas.PageWidth(q.page)), q.x1 - q.x0, 1e-3f);
    EXPECT_NEAR((q.uv.v1 - q.uv.v0) * static_cast<float>(atlas.PageHeight(q.page)), q.y1 - q.y0, 1e-3f);
    EXPECT_GE(q.uv.u0, 0.0f);
    EXPECT_LE(q.uv.u1, 1.0f);
    EXPECT_GE(q.uv.v0, 0.0f);
    EXPECT_LE(q.uv.v1, 1.0f);
  }
  // The result notes which generation of atlas coordinates it was built with. Equality means that
  // its coordinates still fit the atlas as it is now.
  EXPECT_EQ(r.uvGeneration, atlas.UvGeneration());
}

TEST_F(TextLayoutTest, KerningPullsPairsTogether) {
  constexpr int kSize = 40;
  const TextLayoutResult r = Run("AV", Box(300.0f, 100.0f, kSize));
  ASSERT_EQ(r.quads.size(), 2u);
  const float distance = OriginOf(r.quads[1], kSize) - OriginOf(r.quads[0], kSize);
  // Without kerning the distance would be the advance of the A, give or take the rounding of both
  // positions. Asking for more than a pixel less rules out rounding as the cause.
  EXPECT_LT(distance, GlyphOf(r.quads[0], kSize).advance - 1.0f);
  EXPECT_LT(r.width, Width("A", kSize) + Width("V", kSize) - 1.0f);
}

TEST_F(TextLayoutTest, TrailingSpacesDoNotCountTowardsWidthOrAlignment) {
  EXPECT_EQ(Width("Hi   ", 20), Width("Hi", 20));
  TextLayoutSettings s = Box(200.0f, 50.0f, 20);
  s.anchor = TextAnchor::UpperRight;
  const TextLayoutResult spaced = Run("Hi   ", s);
  const TextLayoutResult plain = Run("Hi", s);
  ASSERT_EQ(spaced.quads.size(), 2u);
  // If the trailing spaces counted, right alignment would push the visible letters to the left.
  EXPECT_EQ(spaced.quads[1].x0, plain.quads[1].x0);
  EXPECT_GT(Width("   Hi", 20), Width("Hi", 20)) << "leading spaces indent";
}

TEST_F(TextLayoutTest, TabsAdvanceToTheNextStop) {
  constexpr int kSize = 20;
  // Stops are four space widths apart. The "a" is narrower than that, so "b" must start at the
  // first stop itself and not a full tab width after the "a".
  const float tab = 4.0f * s_font->GetGlyph(U' ', kSize).advance;
  const TextLayoutResult r = Run("a\tb", Box(300.0f, 50.0f, kSize));
  ASSERT_EQ(r.quads.size(), 2u);
  EXPECT_EQ(OriginOf(r.quads[1], kSize), std::round(tab));
}

TEST_F(TextLayoutTest, BadSettingsAreReportedAndSurvived) {
  LogCapture log;
  TextLayoutSettings tiny = Box(100.0f, 100.0f, 0);
  const TextLayoutResult none = Run("Hello", tiny);
  EXPECT_TRUE(none.quads.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "font size 0"));

  TextLayoutSettings huge = Box(100.0f, 100.0f, 100000);
  const TextLayoutResult clamped = Run("H", huge);
  ASSERT_EQ(clamped.quads.size(), 1u);
  // The oversized request is clamped, so the glyph must be as tall as the same letter at the
  // largest permitted size.
  EXPECT_EQ(clamped.quads[0].y1 - clamped.quads[0].y0,
            static_cast<float>(s_font->GetGlyph(U'H', Font::kMaxPixelSize).height));

  // Comparisons with NaN are false, so an unhandled NaN width could switch wrapping off without
  // notice. The expected outcome is that of a box with no room: one glyph per line.
  TextLayoutSettings nan = Box(std::numeric_limits<float>::quiet_NaN(), 100.0f, 16);
  nan.wrap = true;
  const TextLayoutResult narrow = Run("ab", nan);
  EXPECT_EQ(narrow.lineCount, 2);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "width is not a finite number"));
}

TEST_F(TextLayoutTest, LayingOutAgainReusesTheResultAndTouchesNoGlyphs) {
  TextLayoutSettings s = Box(150.0f, 120.0f, 17);
  s.wrap = true;
  s.anchor = TextAnchor::MiddleCenter;
  const std::string text = "Reuse me, please: the same words each frame.";
  TextLayoutResult result;
  m_layout.Layout(*s_font, text, s, result);
  // A copy is needed because the next call overwrites the result in place.
  const std::vector<GlyphQuad> first = result.quads;
  // The same address after the second call shows that the vector's storage was reused. The atlas
  // revision taken next plays the same part for glyphs: it would change if any were added.
  const GlyphQuad* storage = result.quads.data();
  const std::uint64_t revision = s_font->Atlas().Revision();

  m_layout.Layout(*s_font, text, s, result);
  EXPECT_EQ(result.quads.data(), storage);
  EXPECT_EQ(s_font->Atlas().Revision(), revision);
  ASSERT_EQ(result.quads.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(result.quads[i].x0, first[i].x0);
    EXPECT_EQ(result.quads[i].y0, first[i].y0);
    EXPECT_EQ(result.quads[i].uv, first[i].uv);
    EXPECT_EQ(result.quads[i].line, first[i].line);
  }

  m_layout.Layout(*s_font, "short", s, result);
  EXPECT_EQ(result.quads.size(), 5u) << "old quads are replaced, not appended to";
}

// Right-to-left text arrives in visual order: its first word is the rightmost one, and wrapping
// must keep it on the first line.
TEST_F(TextLayoutTest, RightToLeftParagraphsWrapFromTheirRightEnd) {
  // Three joined Arabic words in visual order: "salam" (first read), "kitab", then "bab".
  const std::u32string bab = U"\uFE8F\uFE8E\uFE91";
  const std::u32string kitab = U"\uFE8F\uFE8E\uFE98\uFEDB";
  const std::u32string salam = U"\uFEE1\uFEFC\uFEB3";
  // Stored from left to right as seen on screen, so the word read first comes last in the string.
  const std::string visual = Utf8::Encode(bab + U" " + kitab + U" " + salam);
  TextLayoutSettings box = Box(1000.0f, 200.0f, 20);
  const float oneLine = Run(visual, box).width;
  box.wrap = true;
  box.width = oneLine * 0.75f; // room for two of the three words
  const TextLayoutResult r = Run(visual, box);
  ASSERT_EQ(r.lineCount, 2);
  // Gathers a line's code points from left to right as drawn. Spaces have no quads, so the words
  // run together in the expected strings.
  auto codes = [&](int line) {
    std::u32string s;
    for (const GlyphQuad& q : LineQuads(r, line)) s += q.codePoint;
    return s;
  };
  // Filling lines from the start of the string would put "bab" and "kitab" here, leaving the first
  // word read on the second line.
  EXPECT_EQ(codes(0), kitab + salam); // the first two words read, in their visual order
  EXPECT_EQ(codes(1), bab);
  // Left-to-right text with the same shape still fills from the left.
  const TextLayoutResult latin = Run("aaa bbbb ccc", [&] {
    TextLayoutSettings s = Box(Run("aaa bbbb ccc", Box(1000.0f, 200.0f)).width * 0.75f, 200.0f);
    s.wrap = true;
    return s;
  }());
  EXPECT_EQ(LineText("aaa bbbb ccc", latin, 0), "aaa bbbb");
}

TEST_F(TextLayoutTest, FormatCharactersTakeNoRoomAndDrawNothing) {
  const TextLayoutSettings box = Box(1000.0f, 200.0f);
  const TextLayoutResult plain = Run("ab", box);
  // The characters are a right-to-left mark, a zero width no-break space, and an embedding pair
  // around a zero width joiner. Drawn as missing glyphs they would raise the quad count; given an
  // advance they would widen the line.
  for (const char* marked : {"a\u200Fb", "a\uFEFFb", "\u202Ba\u200Db\u202C"}) {
    const TextLayoutResult r = Run(marked, box);
    EXPECT_EQ(r.quads.size(), 2u) << marked;
    EXPECT_FLOAT_EQ(r.width, plain.width) << marked;
  }
}

} // namespace
} // namespace tq
