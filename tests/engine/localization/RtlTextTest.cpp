#include "engine/localization/RtlText.h"

#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

std::u32string Fixed(const char* text, RtlFixOptions options = {}) { return Utf8::Decode(RtlText::Fix(text, options)); }

TEST(RtlTextTest, ArabicWordsComeOutInVisualOrderWithJoinedForms) {
  struct Case {
    const char* name;
    const char* logical;
    std::u32string visual;
  };
  const Case cases[] = {
      // kaf-teh-alef-beh: initial kaf, medial teh, final alef, isolated beh (alef does not join
      // on to the left), read from the right.
      {"kitab", "كتاب", U"\uFE8F\uFE8E\uFE98\uFEDB"},
      // seen-lam-alef-meem: lam and alef become one final lam-alef ligature.
      {"salam", "سلام", U"\uFEE1\uFEFC\uFEB3"},
      // Two words: the first word read sits at the right end.
      {"two words", "كتاب سلام", U"\uFEE1\uFEFC\uFEB3 \uFE8F\uFE8E\uFE98\uFEDB"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fixed(c.logical), c.visual) << c.name;
}

TEST(RtlTextTest, TextWithoutRightToLeftLettersIsUnchanged) {
  for (const char* text : {"", "Change the tyre (now)", "Reifen wechseln: 4", "Шины"})
    EXPECT_EQ(RtlText::Fix(text), text) << text;
}

TEST(RtlTextTest, NumbersKeepTheirReadingOrderOrBecomeArabicIndic) {
  // beh-alef and a number: the digits read left to right inside the right-to-left line.
  EXPECT_EQ(Fixed("با 150"), U"150 \uFE8E\uFE91");
  EXPECT_EQ(Fixed("با 150", {.leaveNumbers = false}), U"\u0661\u0665\u0660 \uFE8E\uFE91");
  // Left alone means exactly that: Western digits stay Western.
  EXPECT_EQ(Fixed("1300 $ با"), U"\uFE8E\uFE91 $ 1300");
}

TEST(RtlTextTest, MaximumLineLengthBreaksInReadingOrderSoTheFirstWordsComeFirst) {
  // Three words of four letters: with at most 9 characters the first two share line one.
  const std::u32string out = Fixed("كتاب كتاب سلام", {.maxLineLength = 9});
  const auto newline = out.find(U'\n');
  ASSERT_NE(newline, std::u32string::npos);
  EXPECT_EQ(out.substr(0, newline), U"\uFE8F\uFE8E\uFE98\uFEDB \uFE8F\uFE8E\uFE98\uFEDB");
  EXPECT_EQ(out.substr(newline + 1), U"\uFEE1\uFEFC\uFEB3");
  // Explicit line breaks stay, each line fixed on its own.
  EXPECT_EQ(Fixed("كتاب\nسلام"), U"\uFE8F\uFE8E\uFE98\uFEDB\n\uFEE1\uFEFC\uFEB3");
}

TEST(RtlTextTest, MixedLatinInsideArabicKeepsItsOwnOrder) {
  // "kitab Torqway" in logical order: the Latin word keeps its letters, sitting left of the Arabic.
  EXPECT_EQ(Fixed("كتاب Torqway"), U"Torqway \uFE8F\uFE8E\uFE98\uFEDB");
}

TEST(RtlTextTest, FindsRightToLeftLetters) {
  EXPECT_TRUE(RtlText::HasRightToLeft("abc كتاب"));
  EXPECT_TRUE(RtlText::HasRightToLeft("שלום"));
  EXPECT_FALSE(RtlText::HasRightToLeft("abc 123 Привет"));
}

} // namespace
} // namespace tq
