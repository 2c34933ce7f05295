#include "engine/ui/Utf8.h"

#include <cassert>

namespace tq {

namespace {

constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The second byte's range is narrower than 80..BF for a few leads: that is what rules out
// overlong forms (E0, F0), surrogates (ED) and values past U+10FFFF (F4) without decoding first.
constexpr bool SecondByteValid(unsigned char lead, unsigned char second) {
  switch (lead) {
  case 0xE0:
    return second >= 0xA0 && second <= 0xBF;
  case 0xED:
    return second >= 0x80 && second <= 0x9F;
  case 0xF0:
    return second >= 0x90 && second <= 0xBF;
  case 0xF4:
    return second >= 0x80 && second <= 0x8F;
  default:
    return IsContinuation(second);
  }
}

} // namespace

char32_t Utf8::DecodeNext(std::string_view text, std::size_t& offset) {
  assert(offset < text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const unsigned char lead = bytes[offset];

  if (lead < 0x80) {
    ++offset;
    return lead;
  }

  int length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    // A continuation byte with no lead, or a lead that can only start an overlong or out-of-range form.
    ++offset;
    return kReplacement;
  }

  std::size_t pos = offset + 1;
  for (int i = 1; i < length; ++i, ++pos) {
    // A sequence cut short by the end or by a byte that does not belong: everything read so far is
    // one ill-formed subpart, and the offending byte starts the next code point.
    if (pos >= size) {
      offset = pos;
      return kReplacement;
    }
    const unsigned char b = bytes[pos];
    const bool valid = (i == 1) ? SecondByteValid(lead, b) : IsContinuation(b);
    if (!valid) {
      offset = pos;
      return kReplacement;
    }
    value = (value << 6) | (b & 0x3F);
  }
  offset = pos;
  return value;
}

void Utf8::Decode(std::string_view text, std::u32string& out) {
  out.clear();
  std::size_t offset = 0;
  while (offset < text.size()) {
    out.push_back(DecodeNext(text, offset));
  }
}

std::u32string Utf8::Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  Decode(text, out);
  return out;
}

std::size_t Utf8::CodePointCount(std::string_view text) {
  std::size_t count = 0;
  std::size_t offset = 0;
  while (offset < text.size()) {
    DecodeNext(text, offset);
    ++count;
  }
  return count;
}

void Utf8::Append(char32_t c, std::string& out) {
  if (!IsScalarValue(c)) {
    c = kReplacement;
  }
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Utf8::Encode(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) {
    Append(c, out);
  }
  return out;
}

} // namespace tq
