/*
 * Exercises the atlas that packs small one-byte-per-texel bitmaps into pages, with a border of
 * empty texels around each. The constructor takes the starting and the largest page side; an
 * insertion that finds no room makes a page grow up to that limit, and then opens another page.
 * Most tests insert generated bitmaps, keep each returned region beside its expected pixels, and
 * read the texels back after later insertions, so that damage done by growth or by a neighbour
 * shows up. Others watch the revision and UV generation counters, which tell a user of the atlas
 * when its copies or coordinates are out of date.
 */
#include "engine/ui/GlyphAtlas.h"

#include "engine/core/Log.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace tq {
namespace {

// A bitmap whose every texel is distinct enough to notice misplaced or lost rows.
std::vector<std::uint8_t> Pattern(int width, int height, int seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Values run from 1 to 255 and never reach 0, so a bitmap texel can't be mistaken for empty
      // padding. For seed 1, x 3, y 2 the sum is 31 + 14 + 39 = 84, giving 85.
      pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>(1 + (seed * 31 + y * 7 + x * 13) % 255);
    }
  }
  return pixels;
}

// Pairs a region with the pixels it should hold, stored in rows of exactly region.width bytes with
// no gap between them.
struct Placed {
  AtlasRegion region;
  std::vector<std::uint8_t> pixels;
};

// The validity check comes first because an invalid region has no page to read. A failed ASSERT
// leaves only this helper; the calling test goes on.
void ExpectHolds(const GlyphAtlas& atlas, const Placed& placed) {
  const AtlasRegion& r = placed.region;
  ASSERT_TRUE(r.Valid());
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      ASSERT_EQ(atlas.Texel(r.page, r.x + x, r.y + y), placed.pixels[static_cast<std::size_t>(y) * r.width + x])
          << "page " << r.page << " texel " << x << "," << y;
    }
  }
}

// Widens both regions by the padding and treats their far edges as exclusive, so borders may touch
// but not share a texel. With padding 1, a region at x 1 and 30 wide ends at 32 when widened: a
// neighbour at x 33 is clear of it, one at x 32 overlaps.
bool PaddedOverlap(const AtlasRegion& a, const AtlasRegion& b) {
  const int p = GlyphAtlas::kPadding;
  return a.page == b.page && a.x - p < b.x + b.width + p && b.x - p < a.x + a.width + p &&
         a.y - p < b.y + b.height + p && b.y - p < a.y + a.height + p;
}

TEST(GlyphAtlas, InsertCopiesTheBitmapAndLeavesAPaddingBorder) {
  GlyphAtlas atlas(64, 64);
  // The bitmap passed to Insert is a temporary that is gone after this statement, so the check
  // below also proves that the atlas made its own copy.
  const Placed placed{atlas.Insert(5, 3, Pattern(5, 3, 1).data(), 5), Pattern(5, 3, 1)};
  ExpectHolds(atlas, placed);
  const AtlasRegion& r = placed.region;
  EXPECT_GE(r.x, GlyphAtlas::kPadding);
  EXPECT_GE(r.y, GlyphAtlas::kPadding);
  // Runs one texel past both ends, so the rows above and below include the four corners; the next
  // loop needs only the sides.
  for (int x = r.x - 1; x <= r.x + r.width; ++x) {
    EXPECT_EQ(atlas.Texel(0, x, r.y - 1), 0);
    EXPECT_EQ(atlas.Texel(0, x, r.y + r.height), 0);
  }
  for (int y = r.y; y < r.y + r.height; ++y) {
    EXPECT_EQ(atlas.Texel(0, r.x - 1, y), 0);
    EXPECT_EQ(atlas.Texel(0, r.x + r.width, y), 0);
  }
}

TEST(GlyphAtlas, ReadsRowsByPitchInEitherDirection) {
  // 3x2 bitmap inside a 4-byte pitch; the fourth byte of each row must not be copied.
  const std::vector<std::uint8_t> topDown = {1, 2, 3, 99, 4, 5, 6, 99};
  const std::vector<std::uint8_t> bottomUp = {4, 5, 6, 99, 1, 2, 3, 99};
  GlyphAtlas atlas(64, 64);
  const Placed a{atlas.Insert(3, 2, topDown.data(), 4), {1, 2, 3, 4, 5, 6}};
  // A negative pitch starts at the row stored last and steps back: offset 4 yields 1, 2, 3, then
  // offset 0 yields 4, 5, 6.
  const Placed b{atlas.Insert(3, 2, bottomUp.data() + 4, -4), {1, 2, 3, 4, 5, 6}};
  ExpectHolds(atlas, a);
  ExpectHolds(atlas, b);
  // The texel just right of the first row would be 99 if the pitch byte had been copied.
  EXPECT_EQ(atlas.Texel(0, a.region.x + 3, a.region.y), 0);
}

TEST(GlyphAtlas, ManyInsertsNeverOverlapAndSurviveGrowth) {
  GlyphAtlas atlas(64, 512);
  std::vector<Placed> placed;
  for (int i = 0; i < 300; ++i) {
    // Sizes vary without randomness, from 3 to 25 wide and 4 to 22 high; i = 5 gives 15 by 21.
    const int w = 3 + (i * 7) % 23;
    const int h = 4 + (i * 11) % 19;
    auto pixels = Pattern(w, h, i);
    // Members in braces are initialised left to right, so Insert reads the pixels before they are
    // moved away.
    placed.push_back({atlas.Insert(w, h, pixels.data(), w), std::move(pixels)});
  }
  EXPECT_GT(atlas.PageWidth(0), 64);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const AtlasRegion& r = placed[i].region;
    ASSERT_TRUE(r.Valid());
    EXPECT_GE(r.x - GlyphAtlas::kPadding, 0);
    EXPECT_GE(r.y - GlyphAtlas::kPadding, 0);
    EXPECT_LE(r.x + r.width + GlyphAtlas::kPadding, atlas.PageWidth(r.page));
    EXPECT_LE(r.y + r.height + GlyphAtlas::kPadding, atlas.PageHeight(r.page));
    // Compares each pair once, after all 300 insertions, so regions placed before a growth are
    // checked against those placed after it.
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      ASSERT_FALSE(PaddedOverlap(r, placed[j].region)) << "regions " << i << " and " << j;
    }
    ExpectHolds(atlas, placed[i]);
  }
}

TEST(GlyphAtlas, GrowingAPageKeepsTexelsAndMovesTheUvGeneration) {
  GlyphAtlas atlas(32, 128);
  const auto first = Pattern(20, 20, 1);
  const Placed a{atlas.Insert(20, 20, first.data(), 20), first};
  const UvRect before = atlas.Uv(a.region);
  const std::uint64_t generation = atlas.UvGeneration();
  EXPECT_FLOAT_EQ(before.u1 - before.u0, 20.0f / 32.0f);

  // Each bitmap takes 22 texels with padding, and two need 44 in either direction, more than the
  // 32 of the starting page. The limit of 128 leaves room to grow, so no second page is wanted.
  const auto second = Pattern(20, 20, 2);
  const Placed b{atlas.Insert(20, 20, second.data(), 20), second};
  EXPECT_EQ(atlas.PageCount(), 1);
  EXPECT_EQ(b.region.page, 0);
  // Compares areas because either side may be the one that grows.
  EXPECT_GT(atlas.PageWidth(0) * atlas.PageHeight(0), 32 * 32);
  EXPECT_GT(atlas.UvGeneration(), generation);
  ExpectHolds(atlas, a);
  ExpectHolds(atlas, b);

  // The region stays put while the page size it is divided by changes, so the earlier rectangle is
  // stale and must be asked for again.
  const UvRect after = atlas.Uv(a.region);
  EXPECT_FLOAT_EQ(after.u0, static_cast<float>(a.region.x) / static_cast<float>(atlas.PageWidth(0)));
  EXPECT_FLOAT_EQ(after.v0, static_cast<float>(a.region.y) / static_cast<float>(atlas.PageHeight(0)));
  EXPECT_FLOAT_EQ(after.u1, static_cast<float>(a.region.x + 20) / static_cast<float>(atlas.PageWidth(0)));
  EXPECT_FLOAT_EQ(after.v1, static_cast<float>(a.region.y + 20) / static_cast<float>(atlas.PageHeight(0)));
}

TEST(GlyphAtlas, ASmallBitmapFillsTheFreeEndOfATallShelfBeforeThePageGrows) {
  GlyphAtlas atlas(64, 128);
  // Padded: a 42-texel shelf, then a 22-texel one that fills the page's height.
  const auto tall = Pattern(40, 40, 1), mid = Pattern(20, 20, 2), dot = Pattern(10, 10, 3);
  const Placed a{atlas.Insert(40, 40, tall.data(), 40), tall};
  const Placed b{atlas.Insert(20, 20, mid.data(), 20), mid};
  // Needs 12 texels each way with padding. The 42-texel shelf would leave 30 of its height unused,
  // the 22-texel one only 10, so the second is the closer fit.
  const Placed c{atlas.Insert(10, 10, dot.data(), 10), dot};
  EXPECT_EQ(atlas.PageHeight(0), 64) << "the page did not grow";
  EXPECT_EQ(c.region.page, 0);
  EXPECT_EQ(c.region.y, b.region.y) << "beside the lower of the two shelves it fits under";
  for (const Placed* p : {&a, &b, &c}) ExpectHolds(atlas, *p);
  EXPECT_FALSE(PaddedOverlap(a.region, c.region));
  EXPECT_FALSE(PaddedOverlap(b.region, c.region));
}

TEST(GlyphAtlas, APageIsTheTextureTheRendererDrawsAndMovesWithIt) {
  GlyphAtlas atlas(32, 64);
  const auto first = Pattern(20, 20, 1);
  atlas.Insert(20, 20, first.data(), 20);
  const Texture& page = atlas.PageTexture(0);
  EXPECT_EQ(page.format, TextureFormat::R8);
  EXPECT_EQ(&page.pixels, &atlas.PagePixels(0)) << "held once, not copied";
  // Copied by value, since page is a live reference whose revision changes with the next
  // insertion.
  const std::uint64_t revision = page.revision;
  atlas.Insert(20, 20, first.data(), 20); // grows the page
  EXPECT_EQ(&atlas.PageTexture(0), &page) << "a grown page is still the same texture";
  EXPECT_GT(page.revision, revision);
  EXPECT_EQ(page.width, atlas.PageWidth(0));
  EXPECT_EQ(page.height, atlas.PageHeight(0));
  EXPECT_EQ(page.pixels.size(), static_cast<std::size_t>(page.width) * page.height);
  for (int i = 0; i < 3; ++i) atlas.Insert(30, 30, Pattern(30, 30, i).data(), 30); // adds pages
  EXPECT_GT(atlas.PageCount(), 1);
  EXPECT_EQ(&atlas.PageTexture(0), &page) << "adding pages moves no texture";
}

TEST(GlyphAtlas, AFullPageAtMaximumSizeStartsANewPage) {
  GlyphAtlas atlas(64, 64);
  // 30 + 2 padding = 32: exactly four fit on a 64x64 page.
  std::vector<Placed> placed;
  // Two fit side by side and two rows fit on the page, so the fifth bitmap, at index 4, is the
  // first to need page 1.
  for (int i = 0; i < 5; ++i) {
    auto pixels = Pattern(30, 30, i);
    placed.push_back({atlas.Insert(30, 30, pixels.data(), 30), std::move(pixels)});
  }
  EXPECT_EQ(atlas.PageCount(), 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(placed[static_cast<std::size_t>(i)].region.page, 0);
  }
  EXPECT_EQ(placed[4].region.page, 1);
  EXPECT_EQ(atlas.PageWidth(1), 64);
  for (const Placed& p : placed) {
    ExpectHolds(atlas, p);
  }
}

TEST(GlyphAtlas, RevisionsTrackEveryChange) {
  GlyphAtlas atlas(64, 64);
  EXPECT_EQ(atlas.Revision(), 0u);
  const auto pixels = Pattern(30, 30, 0);
  atlas.Insert(30, 30, pixels.data(), 30);
  const std::uint64_t afterFirst = atlas.Revision();
  // Revision covers the whole atlas, while PageRevision covers one page and lets a renderer upload
  // only the pages that changed.
  const std::uint64_t page0 = atlas.PageRevision(0);
  EXPECT_GT(afterFirst, 0u);

  atlas.Insert(30, 30, pixels.data(), 30);
  EXPECT_GT(atlas.Revision(), afterFirst);
  EXPECT_GT(atlas.PageRevision(0), page0);

  for (int i = 0; i < 3; ++i) {
    atlas.Insert(30, 30, pixels.data(), 30); // the last one opens page 1
  }
  ASSERT_EQ(atlas.PageCount(), 2);
  // Page 0 is full by now, so the sixth bitmap lands on page 1 and must leave this number alone.
  const std::uint64_t page0Full = atlas.PageRevision(0);
  atlas.Insert(30, 30, pixels.data(), 30);
  EXPECT_EQ(atlas.PageRevision(0), page0Full) << "a page that did not change needs no upload";

  const std::uint64_t beforeBlank = atlas.Revision();
  // An empty bitmap is not stored: the null pixels are accepted, the region comes back invalid and
  // no revision moves.
  EXPECT_FALSE(atlas.Insert(0, 0, nullptr, 0).Valid());
  EXPECT_EQ(atlas.Revision(), beforeBlank);
}

TEST(GlyphAtlas, ClearDropsPagesAndNeverReusesARevision) {
  GlyphAtlas atlas(64, 64);
  const auto pixels = Pattern(10, 10, 0);
  atlas.Insert(10, 10, pixels.data(), 10);
  const std::uint64_t oldPage0 = atlas.PageRevision(0);
  const std::uint64_t oldGeneration = atlas.UvGeneration();
  atlas.Clear();
  EXPECT_EQ(atlas.PageCount(), 0);
  EXPECT_GT(atlas.UvGeneration(), oldGeneration);
  atlas.Insert(10, 10, pixels.data(), 10);
  // The new page has the same index as the dropped one. If its revision started over, a renderer
  // that remembers the last number for page 0 could take the new texels for ones it already
  // uploaded.
  EXPECT_GT(atlas.PageRevision(0), oldPage0);
}

TEST(GlyphAtlas, ABitmapLargerThanAPageIsRefusedWithAnError) {
  // Created before the refused insertion so that its error message is captured.
  LogCapture log;
  GlyphAtlas atlas(32, 64);
  const auto pixels = Pattern(63, 10, 0); // 63 + 2 padding > 64
  EXPECT_FALSE(atlas.Insert(63, 10, pixels.data(), 63).Valid());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "does not fit"));
  // 62 + 2 is exactly 64, the widest bitmap that fits. It also shows that the atlas still works
  // after refusing one, and that a page can exceed its starting side of 32.
  const auto fits = Pattern(62, 10, 0);
  EXPECT_TRUE(atlas.Insert(62, 10, fits.data(), 62).Valid());
}

} // namespace
} // namespace tq
