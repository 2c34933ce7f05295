/*
 * Exercises font loading, by family name and by file path, and the glyphs, metrics and kerning
 * that a loaded font hands out. The fixture loads the system font before its tests, which then ask
 * GetGlyph for a code point at a pixel size and compare the result with the texels and UVs of the
 * font's atlas. Several tests read the atlas's Revision or UvGeneration before a step and again
 * after it, to tell whether that step changed anything. Glyph references are held across later
 * GetGlyph calls, so cached glyphs must stay at their address.
 */
#include "engine/ui/Font.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace tq {
namespace {

class FontTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto loaded = Font::LoadSystem();
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test
    // dereferences an unset font.
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    font = loaded.Value();
  }

  // Sum and maximum of the atlas texels under a glyph's region.
  std::pair<long, int> Coverage(const Glyph& glyph) const {
    // Region coordinates are texels within one page, so the loops add region.x and region.y; an
    // empty region gives {0, 0}.
    long sum = 0;
    int peak = 0;
    const GlyphAtlas& atlas = font->Atlas();
    for (int y = 0; y < glyph.region.height; ++y) {
      for (int x = 0; x < glyph.region.width; ++x) {
        const int t = atlas.Texel(glyph.region.page, glyph.region.x + x, glyph.region.y + y);
        sum += t;
        peak = std::max(peak, t);
      }
    }
    return {sum, peak};
  }

  std::shared_ptr<Font> font;
};

TEST_F(FontTest, TheDefaultSystemFontIsDejaVuSans) {
  EXPECT_EQ(font->FamilyName(), "DejaVu Sans");
  EXPECT_TRUE(std::filesystem::is_regular_file(font->Path())) << font->Path();
  EXPECT_TRUE(font->HasKerning());
}

TEST(FontLoad, FamiliesAreMatchedExactlyExceptGenericNames) {
  // Differs from the real name only in case; the loaded font must still report its own spelling.
  auto upper = Font::LoadSystem("DEJAVU SANS");
  ASSERT_TRUE(upper.Ok()) << upper.ErrorMessage();
  EXPECT_EQ(upper.Value()->FamilyName(), "DejaVu Sans");

  auto generic = Font::LoadSystem("sans-serif");
  EXPECT_TRUE(generic.Ok()) << generic.ErrorMessage();

  auto missing = Font::LoadSystem("Torqway No Such Family");
  ASSERT_FALSE(missing.Ok());
  EXPECT_NE(missing.ErrorMessage().find("Torqway No Such Family"), std::string::npos) << missing.ErrorMessage();
  EXPECT_NE(missing.ErrorMessage().find("no installed font"), std::string::npos) << missing.ErrorMessage();

  EXPECT_FALSE(Font::LoadSystem("").Ok());
}

TEST(FontLoad, BadFilesGiveErrorsNamingTheFile) {
  // The process id keeps test runs going on at the same time from deleting each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("torqway-font-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string missing = (dir / "absent.ttf").string();
  const std::string garbage = (dir / "garbage.ttf").string();
  const std::string empty = (dir / "empty.ttf").string();
  {
    // Both streams are temporaries, flushed and closed at the end of their statement, so the files
    // are complete before LoadFile opens them. Opening the second one is enough to create a file
    // of zero bytes.
    std::ofstream(garbage, std::ios::binary) << "this is not a font, only some text pretending to be one";
    std::ofstream(empty, std::ios::binary);
  }
  for (const std::string& path : {missing, garbage, empty, dir.string()}) {
    auto result = Font::LoadFile(path);
    ASSERT_FALSE(result.Ok()) << path;
    EXPECT_NE(result.ErrorMessage().find(path), std::string::npos) << result.ErrorMessage();
  }
  EXPECT_NE(Font::LoadFile(garbage).ErrorMessage().find("not a font"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST_F(FontTest, VisibleGlyphsHaveCoverageInTheAtlas) {
  for (char32_t c : {U'A', U'g', U'\u00DF', U'\u20AC', U'.', U'\u00F6'}) {
    const Glyph& g = font->GetGlyph(c, 24);
    ASSERT_TRUE(g.HasCoverage()) << "U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_GT(g.width, 0);
    EXPECT_GT(g.height, 0);
    EXPECT_GT(g.advance, 0.0f);
    // The region covers the bitmap alone; the atlas's padding is not counted in it.
    EXPECT_EQ(g.region.width, g.width);
    EXPECT_EQ(g.region.height, g.height);
    const auto [sum, peak] = Coverage(g);
    EXPECT_GT(sum, 0);
    EXPECT_GT(peak, 128) << "a glyph's strokes reach near-full coverage somewhere";
    EXPECT_EQ(g.uv, font->Atlas().Uv(g.region));
  }
}

TEST_F(FontTest, BlankGlyphsTakeNoAtlasSpaceButStillAdvance) {
  // Read before the glyph is requested, so that an insertion made for the space would show as a
  // changed revision.
  const std::uint64_t revision = font->Atlas().Revision();
  const Glyph& space = font->GetGlyph(U' ', 24);
  EXPECT_FALSE(space.HasCoverage());
  EXPECT_EQ(space.width, 0);
  EXPECT_EQ(space.height, 0);
  EXPECT_GT(space.advance, 3.0f);
  EXPECT_EQ(font->Atlas().Revision(), revision);
}

TEST_F(FontTest, GlyphMetricsFollowTheBaseline) {
  const Glyph& h = font->GetGlyph(U'H', 32);
  // bearingY is the height of the bitmap's top edge above the baseline, so bearingY - height is
  // its bottom edge: zero for H, negative for g, positive for the quote mark.
  EXPECT_EQ(h.bearingY, h.height) << "H sits on the baseline";
  const Glyph& g = font->GetGlyph(U'g', 32);
  EXPECT_LT(g.bearingY - g.height, 0) << "g descends below the baseline";
  const Glyph& quote = font->GetGlyph(U'"', 32);
  EXPECT_GT(quote.bearingY - quote.height, 10) << "a quote mark floats above the baseline";

  const FontMetrics m = font->Metrics(32);
  EXPECT_GT(m.ascender, static_cast<float>(h.bearingY));
  EXPECT_LT(m.descender, 0.0f);
  EXPECT_LE(m.descender, static_cast<float>(g.bearingY - g.height));
  // The descender is negative, so subtracting it adds the depth below the baseline: 30 and -8
  // would need a line height of at least 37, with one pixel allowed for rounding.
  EXPECT_GE(m.lineHeight, m.ascender - m.descender - 1.0f);
}

TEST_F(FontTest, SizesScaleTheGlyphs) {
  const Glyph& small = font->GetGlyph(U'M', 16);
  const Glyph& large = font->GetGlyph(U'M', 48);
  // 48 is three times 16, and a rounding error of one pixel at the small size also triples, hence
  // the tolerance of 3.
  EXPECT_NEAR(large.advance, small.advance * 3.0f, 3.0f);
  EXPECT_NEAR(static_cast<float>(large.height), static_cast<float>(small.height) * 3.0f, 3.0f);
  EXPECT_NEAR(font->Metrics(48).lineHeight, font->Metrics(16).lineHeight * 3.0f, 3.0f);
  // Folds a position into one number, (12, 34) giving 120034; different numbers mean that the two
  // sizes occupy different places.
  EXPECT_NE(small.region.x * 10000 + small.region.y, large.region.x * 10000 + large.region.y);
}

TEST_F(FontTest, GlyphsAreRenderedOnce) {
  const Glyph& first = font->GetGlyph(U'Q', 20);
  const std::uint64_t revision = font->Atlas().Revision();
  const Glyph& again = font->GetGlyph(U'Q', 20);
  // The same address alone would not rule out drawing into the entry again; the unchanged revision
  // below does.
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(font->Atlas().Revision(), revision);
}

TEST_F(FontTest, MissingCodePointsShowTheReplacementGlyph) {
  constexpr char32_t kUnassigned = 0x10FFFD; // private use, not in DejaVu
  EXPECT_FALSE(font->HasCodePoint(kUnassigned));
  EXPECT_TRUE(font->HasCodePoint(U'A'));
  const Glyph& missing = font->GetGlyph(kUnassigned, 20);
  // U+FFFD is Unicode's replacement character. It is requested second, so the missing code point
  // has to find its way to this entry by itself.
  const Glyph& replacement = font->GetGlyph(0xFFFD, 20);
  EXPECT_EQ(&missing, &replacement) << "every missing code point shares one rendering";
  EXPECT_TRUE(missing.HasCoverage());
  // Index 0 is the font's own "missing glyph" box, so a nonzero index shows that a real
  // replacement glyph was found.
  EXPECT_NE(missing.glyphIndex, 0u);
}

TEST_F(FontTest, KerningTightensKnownPairsAndScalesWithSize) {
  const Glyph& a = font->GetGlyph(U'A', 32);
  const Glyph& v = font->GetGlyph(U'V', 32);
  const Glyph& o = font->GetGlyph(U'o', 32);
  const float av32 = font->Kerning(a.glyphIndex, v.glyphIndex, 32);
  EXPECT_LT(av32, -0.5f);
  // Kerning takes glyph indices, not code points, and keeps fractions of a pixel: -1.8 at size 32
  // must give about -3.6 at 64.
  EXPECT_NEAR(font->Kerning(a.glyphIndex, v.glyphIndex, 64), av32 * 2.0f, 0.01f);
  EXPECT_EQ(font->Kerning(o.glyphIndex, o.glyphIndex, 32), 0.0f);
}

TEST_F(FontTest, AtlasGrowthKeepsEarlierGlyphsIntactAndTheirUvsCurrent) {
  const Glyph& first = font->GetGlyph(U'W', 64);
  std::vector<std::uint8_t> before;
  for (int y = 0; y < first.region.height; ++y) {
    for (int x = 0; x < first.region.width; ++x) {
      before.push_back(font->Atlas().Texel(first.region.page, first.region.x + x, first.region.y + y));
    }
  }
  // Taken after W is in the atlas, so only the glyphs that follow can raise it.
  const std::uint64_t generation = font->Atlas().UvGeneration();
  std::vector<const Glyph*> glyphs;
  for (char32_t c = U'!'; c <= U'~'; ++c) {
    glyphs.push_back(&font->GetGlyph(c, 64));
  }
  // Fatal because without growth the comparisons below would prove nothing.
  ASSERT_GT(font->Atlas().UvGeneration(), generation) << "ninety 64 px glyphs outgrow a 256 px page";

  std::vector<std::uint8_t> after;
  for (int y = 0; y < first.region.height; ++y) {
    for (int x = 0; x < first.region.width; ++x) {
      after.push_back(font->Atlas().Texel(first.region.page, first.region.x + x, first.region.y + y));
    }
  }
  EXPECT_EQ(before, after);
  // UVs are fractions of the page size, so growth makes old values wrong. Reading through the
  // stored pointers shows that glyphs handed out earlier were updated too.
  for (const Glyph* g : glyphs) {
    if (g->HasCoverage()) {
      EXPECT_EQ(g->uv, font->Atlas().Uv(g->region));
    }
  }
}

TEST_F(FontTest, ClearCacheEmptiesTheAtlasAndRendersAgain) {
  font->GetGlyph(U'A', 20);
  font->ClearCache();
  EXPECT_EQ(font->Atlas().PageCount(), 0);
  // Requests the glyph afresh instead of holding a reference across ClearCache.
  const Glyph& a = font->GetGlyph(U'A', 20);
  EXPECT_TRUE(a.HasCoverage());
  EXPECT_EQ(font->Atlas().PageCount(), 1);
}

} // namespace
} // namespace tq
