#pragma once
// Right-to-left text made ready for a renderer that draws code points left to right.
//
// Fix() runs the Unicode bidirectional algorithm (FriBidi) over each line, puts the line in
// visual order and replaces Arabic letters by their joined presentation forms (initial, medial,
// final, isolated, lam-alef ligatures), so a plain glyph-by-glyph renderer shows it correctly.
// Lines are broken in reading order *before* reordering, so the first words stay on the first
// line. Text without right-to-left letters comes back unchanged.

#include <string>
#include <string_view>

namespace tq {

struct RtlFixOptions {
  /// Longest line in code points; longer lines break at spaces (a longer word keeps its own
  /// line). 0 = no limit.
  int maxLineLength = 0;
  /// True leaves digits as written (0-9); false writes them as Arabic-Indic digits (U+0660..).
  bool leaveNumbers = true;
};

class RtlText {
public:
  /// The visual, joined form of logical UTF-8 `text`; "\n" separates lines in and out.
  static std::string Fix(std::string_view text, const RtlFixOptions& options = {});
  /// True when `text` holds a letter of a right-to-left script (Hebrew, Arabic, Syriac, Thaana...).
  static bool HasRightToLeft(std::string_view text);
  /// True for code points of right-to-left scripts and their presentation forms.
  static bool IsRightToLeft(char32_t c);
};

} // namespace tq
