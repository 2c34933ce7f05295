#pragma once
// UTF-8 decoding and encoding for text that comes from files, translations and the user.
//
// Decoding never fails: each ill-formed part of the input (a stray continuation byte, an
// overlong form, a surrogate, a value past U+10FFFF, a sequence cut short) becomes one
// U+FFFD, following the "maximal subpart" practice browsers use, so bad bytes show up as
// a visible box instead of swallowing the text around them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class Utf8 {
public:
  /// The code point that stands in for ill-formed input and for values that cannot be encoded.
  static constexpr char32_t kReplacement = 0xFFFD;
  /// Largest Unicode scalar value.
  static constexpr char32_t kMaxCodePoint = 0x10FFFF;

  /// Decodes the code point starting at byte `offset` and moves `offset` past it (by at least one
  /// byte). Reads only inside `text`. Asserts `offset < text.size()`.
  static char32_t DecodeNext(std::string_view text, std::size_t& offset);

  /// Decodes all of `text`, replacing `out`'s contents (its capacity is reused).
  static void Decode(std::string_view text, std::u32string& out);
  /// Decodes all of `text` into a new string.
  static std::u32string Decode(std::string_view text);
  /// Number of code points `Decode` would produce.
  static std::size_t CodePointCount(std::string_view text);

  /// Appends the UTF-8 form of `codePoint`; surrogates and values past U+10FFFF append U+FFFD.
  static void Append(char32_t codePoint, std::string& out);
  /// Encodes a whole string of code points.
  static std::string Encode(std::u32string_view codePoints);

  /// True for Unicode scalar values: up to U+10FFFF and not a surrogate.
  static constexpr bool IsScalarValue(char32_t c) { return c <= kMaxCodePoint && (c < 0xD800 || c > 0xDFFF); }
};

} // namespace tq
