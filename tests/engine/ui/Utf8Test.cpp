/*
 * Checks UTF-8 decoding and encoding at the edges of each sequence length and on malformed bytes.
 * A table drives the decoder and the code point counter over the same input, and separate tests
 * cover the bounds of the view, stepwise decoding and reuse of an output string. The encoder has
 * its own table, and a final round trip sends every scalar value through both directions.
 */
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tq {
namespace {

// Short name for the replacement character, to keep the table rows readable. The encoder table
// below shows it as the bytes EF BF BD.
constexpr char32_t R = Utf8::kReplacement;

struct DecodeCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  // A row with a zero byte must pass its length, as AsciiLimits does, or the string would end
  // there. A hex escape swallows every hex digit after it, so literals are split where a letter
  // such as A or e follows.
  std::string bytes;
  std::u32string expected;
};

class Utf8DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// The count must match the decoded length for malformed input too, so replacements count as code
// points: the two bytes E2 82 give one of each.
TEST_P(Utf8DecodeTest, DecodesToExpectedCodePoints) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(Utf8::Decode(c.bytes), c.expected);
  EXPECT_EQ(Utf8::CodePointCount(c.bytes), c.expected.size());
}

// The malformed rows fix how many replacements come out. A sequence cut short after a valid start
// gives one for the whole piece, so F0 9F 98 is one. A byte that cannot follow its lead ends the
// piece before it: after E0 the next byte must be at least A0, so E0 80 80 gives one for E0 and
// one for each stray 80, three in all. Surrogates and values beyond the maximum fall out the same
// way, and decoding resumes at the next valid lead.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8DecodeTest,
    ::testing::Values(DecodeCase{"Empty", "", U""}, DecodeCase{"Ascii", "Hi!", U"Hi!"},
                      DecodeCase{"AsciiLimits", std::string("\x00\x7F", 2), std::u32string{0x00, 0x7F}},
                      DecodeCase{"TwoByte", "\xC3\xA9", U"\u00E9"},
                      DecodeCase{"TwoByteLimits", "\xC2\x80\xDF\xBF", std::u32string{0x80, 0x7FF}},
                      DecodeCase{"ThreeByte", "\xE2\x82\xAC", U"\u20AC"},
                      DecodeCase{"ThreeByteLimits", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
                                 std::u32string{0x800, 0xD7FF, 0xE000, 0xFFFF}},
                      DecodeCase{"FourByte", "\xF0\x9F\x98\x80", U"\U0001F600"},
                      DecodeCase{"FourByteLimits", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                                 std::u32string{0x10000, 0x10FFFF}},
                      DecodeCase{"Mixed",
                                 "G\xC3\xB6\xC3\x9F"
                                 "e \xE2\x82\xAC",
                                 U"G\u00F6\u00DFe \u20AC"},
                      DecodeCase{"LoneContinuation", "a\x80z", std::u32string{U'a', R, U'z'}},
                      DecodeCase{"ContinuationRun", "\x80\xBF", std::u32string{R, R}},
                      DecodeCase{"InvalidLeadBytes", "\xF5\xFE\xFF", std::u32string{R, R, R}},
                      DecodeCase{"OverlongTwoByte", "\xC0\x80", std::u32string{R, R}},
                      DecodeCase{"OverlongC1", "\xC1\xBF", std::u32string{R, R}},
                      DecodeCase{"OverlongThreeByte", "\xE0\x80\x80", std::u32string{R, R, R}},
                      DecodeCase{"OverlongFourByte", "\xF0\x80\x80\x80", std::u32string{R, R, R, R}},
                      DecodeCase{"Surrogate", "\xED\xA0\x80", std::u32string{R, R, R}},
                      DecodeCase{"BeyondMax", "\xF4\x90\x80\x80", std::u32string{R, R, R, R}},
                      DecodeCase{"TruncatedTwoAtEnd", "a\xC3", std::u32string{U'a', R}},
                      DecodeCase{"TruncatedThreeAtEnd", "\xE2\x82", std::u32string{R}},
                      DecodeCase{"TruncatedFourAtEnd", "\xF0\x9F\x98", std::u32string{R}},
                      DecodeCase{"TruncatedBeforeAscii",
                                 "\xE2\x82"
                                 "A",
                                 std::u32string{R, U'A'}},
                      DecodeCase{"TruncatedBeforeLead", "\xC3\xC3\xA9", std::u32string{R, 0xE9}},
                      DecodeCase{"TruncatedFourBeforeFour", "\xF0\x9F\xF0\x9F\x98\x80", std::u32string{R, 0x1F600}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Utf8, NeverReadsPastTheEndOfTheView) {
  // The byte after the view would complete the euro sign; a decoder that peeks past the end finds it.
  const char buffer[] = "\xE2\x82\xAC";
  // The cut piece gives one replacement whether two bytes of the sign are in view or one.
  EXPECT_EQ(Utf8::Decode(std::string_view(buffer, 2)), std::u32string{R});
  EXPECT_EQ(Utf8::Decode(std::string_view(buffer, 1)), std::u32string{R});
}

// The offset is both input and output: it enters at the start of a sequence and leaves just past
// it. Lengths 1, 2, 3 and 4, then 1 for the stray byte, give 1, 3, 6, 10 and 11.
TEST(Utf8, DecodeNextAdvancesByTheConsumedBytes) {
  const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80";
  std::size_t offset = 0;
  std::vector<std::size_t> offsets;
  std::u32string decoded;
  // Ends only because malformed input moves the offset forward as well.
  while (offset < text.size()) {
    decoded.push_back(Utf8::DecodeNext(text, offset));
    offsets.push_back(offset);
  }
  EXPECT_EQ(decoded, (std::u32string{U'A', 0xE9, 0x20AC, 0x1F600, R}));
  EXPECT_EQ(offsets, (std::vector<std::size_t>{1, 3, 6, 10, 11}));
}

// This overload replaces what the string held, unlike Append, which adds to the end.
TEST(Utf8, DecodeIntoReusesTheOutput) {
  std::u32string out = U"leftover text";
  Utf8::Decode("ok", out);
  EXPECT_EQ(out, U"ok");
}

struct EncodeCase {
  char32_t codePoint;
  std::string bytes;
};

// The rows sit on both sides of each length change: 7F takes one byte and 80 two, 7FF two and 800
// three, FFFF three and 10000 four. Surrogates and values above 10FFFF are encoded as the
// replacement character.
TEST(Utf8, EncodesEachLengthAndReplacesNonScalarValues) {
  const std::vector<EncodeCase> cases = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const EncodeCase& c : cases) {
    // Fresh for each case, because Append keeps what is already there.
    std::string out;
    Utf8::Append(c.codePoint, out);
    // The cast is needed: C++20 deletes streaming a char32_t to a narrow stream.
    EXPECT_EQ(out, c.bytes) << "U+" << std::hex << static_cast<unsigned>(c.codePoint);
  }
  EXPECT_EQ(Utf8::Encode(std::u32string{0x47, 0xF6, 0x20AC}), "G\xC3\xB6\xE2\x82\xAC");
}

TEST(Utf8, EveryScalarValueRoundTrips) {
  std::u32string all;
  for (char32_t c = 0; c <= Utf8::kMaxCodePoint; ++c) {
    if (Utf8::IsScalarValue(c)) {
      all.push_back(c);
    }
  }
  // 0x110000 values from zero to the maximum, less the 0x800 surrogates, leaves 1,112,064.
  EXPECT_EQ(all.size(), 0x110000u - 0x800u);
  // Encoding them as one long string also checks that neighbouring sequences are split at the
  // right bytes.
  EXPECT_EQ(Utf8::Decode(Utf8::Encode(all)), all);
}

} // namespace
} // namespace tq
