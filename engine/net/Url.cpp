/*
 * Escapes text byte by byte, so a multi-byte UTF-8 character becomes several escapes: "é" (C3 A9)
 * gives "%c3%a9".
 */
#include "engine/net/Url.h"

namespace tq {
namespace {

bool NeedsEscape(unsigned char c) {
  if (c < 32 || c > 126) return true;
  constexpr std::string_view kReserved = "@&;:<>=?'/\\!#%+$,{}|^[]\"`";
  return kReserved.find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

std::string Url::Escape(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // A plain char may be negative; unsigned keeps the range test and the kHex indexes correct.
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out += '+';
    } else if (NeedsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += ch;
    }
  }
  return out;
}

} // namespace tq
