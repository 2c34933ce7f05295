/*
 * Turns logical UTF-8 text into code points in visual order, using FriBidi. Fix returns early when
 * there is no right-to-left letter; otherwise it decodes the text, splits it at newlines, wraps
 * each paragraph with BreakIntoLines and passes each resulting line to FixLine. Since FixLine sees
 * one line at a time, each line gets its own base direction. No state is kept between calls.
 */
#include "engine/localization/RtlText.h"

#include "engine/ui/Utf8.h"

#include <fribidi.h>
#include <vector>

namespace tq {
namespace {

// Marks and fillers the bidi pass leaves behind; a left-to-right renderer would draw them as boxes.
bool IsInvisibleAfterFix(char32_t c) {
  return c == 0xFEFF || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Fills lines greedily, counting code points. With maxLength 5, "aa bb cc" gives "aa bb" (2 + 1 +
// 2 = 5 still fits) and "cc". A paragraph within the limit is returned untouched, while wrapping
// collapses runs of spaces to one.
std::vector<std::u32string> BreakIntoLines(const std::u32string& paragraph, int maxLength) {
  std::vector<std::u32string> lines;
  if (maxLength <= 0 || static_cast<int>(paragraph.size()) <= maxLength) {
    lines.push_back(paragraph);
    return lines;
  }
  std::u32string line;
  std::size_t i = 0;
  while (i < paragraph.size()) {
    std::size_t end = paragraph.find(U' ', i);
    if (end == std::u32string::npos) end = paragraph.size();
    const std::u32string word = paragraph.substr(i, end - i);
    i = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(maxLength)) {
      lines.push_back(std::move(line));
      // A moved-from string has no guaranteed content, so it is emptied before reuse.
      line.clear();
    }
    if (!line.empty()) line += U' ';
    line += word;
  }
  // A paragraph of nothing but spaces still yields one empty line, so its place in the text is
  // kept.
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::u32string FixLine(std::u32string line, bool leaveNumbers) {
  if (line.empty()) return line;
  // Digits change before the bidi types are read, because Arabic-Indic digits have a different
  // bidi type from 0-9. For example, '7' becomes U+0667.
  if (!leaveNumbers)
    for (char32_t& c : line)
      if (c >= U'0' && c <= U'9') c = 0x0660 + (c - U'0');

  const auto length = static_cast<FriBidiStrIndex>(line.size());
  std::vector<FriBidiChar> logical(line.begin(), line.end());
  std::vector<FriBidiCharType> types(line.size());
  std::vector<FriBidiBracketType> brackets(line.size());
  std::vector<FriBidiLevel> levels(line.size());
  std::vector<FriBidiArabicProp> joining(line.size());

  fribidi_get_bidi_types(logical.data(), length, types.data());
  fribidi_get_bracket_types(logical.data(), length, types.data(), brackets.data());
  // Weak right-to-left: a line with no strong letter at all (digits, punctuation) still reads
  // as part of the right-to-left text around it.
  FriBidiParType base = FRIBIDI_PAR_WRTL;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base, levels.data()) == 0)
    return line;

  std::vector<FriBidiChar> visual = logical;
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  // Shaping comes before reordering because a letter's joined form depends on its neighbours in
  // reading order.
  fribidi_get_joining_types(logical.data(), length, joining.data());
  fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
  fribidi_shape(flags, levels.data(), length, joining.data(), visual.data());
  if (fribidi_reorder_line(flags, types.data(), length, 0, base, levels.data(), visual.data(), nullptr) == 0)
    return line;

  std::u32string out;
  out.reserve(visual.size());
  // A lam-alef pair becomes one ligature plus a U+FEFF filler, which keeps the arrays the same
  // length until this loop drops the filler.
  for (FriBidiChar c : visual)
    if (!IsInvisibleAfterFix(static_cast<char32_t>(c))) out += static_cast<char32_t>(c);
  return out;
}

} // namespace

bool RtlText::IsRightToLeft(char32_t c) {
  // The last presentation range stops at U+FEFC, so a byte order mark (U+FEFF) does not count as
  // right-to-left.
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool RtlText::HasRightToLeft(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size())
    if (IsRightToLeft(Utf8::DecodeNext(text, offset))) return true;
  return false;
}

std::string RtlText::Fix(std::string_view text, const RtlFixOptions& options) {
  if (!HasRightToLeft(text)) return std::string(text);
  const std::u32string all = Utf8::Decode(text);
  std::u32string out;
  out.reserve(all.size());
  std::size_t start = 0;
  // `<=` lets a text that ends in a newline run once more for the empty last line, so the newline
  // count is preserved.
  while (start <= all.size()) {
    std::size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    const auto lines = BreakIntoLines(all.substr(start, end - start), options.maxLineLength);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out += U'\n';
      out += FixLine(lines[i], options.leaveNumbers);
    }
    if (end == all.size()) break;
    out += U'\n';
    start = end + 1;
  }
  return Utf8::Encode(out);
}

} // namespace tq
