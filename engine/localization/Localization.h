#pragma once
// Translations of text terms into the languages the game ships, and the current language.
//
// Each language is one file, content/languages/<code>.json:
//   { "language": "English", "rightToLeft": false, "terms": { "Brief_FirstDay": "..." } }
// `code` is the file name without ".json" ("en", "de", "ar"); "language" is the name shown and
// used by language buttons; "rightToLeft" is optional. Languages are ordered by code.
//
// Translate(term) gives the term in the current language, else in English ("en"), else the term
// itself with one warning per term. An empty translation counts as missing. The tables load
// from Resources::ContentRoot()/languages on first use, unless LoadFolder or AddLanguage ran
// before. The chosen language is kept in the preference store under kPreferenceKey (its code)
// and applied again at the next load.
//
// Translate(term, options) adds what labels need on top: right-to-left fixing (RtlText: visual
// order, joined Arabic forms, a maximum line length, digits left alone or written as
// Arabic-Indic) and parameters written "{[NAME]}" in a translation, filled from the options or
// from SetParameterValue. Listeners hear every change of the current language.
//
// CheckFolder() is the content check's view of the tables: every file must read, and every term
// of any language must be translated in all of them.
//
// The tables and the current language belong to the running world. Main thread only.

#include "engine/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class Localization {
public:
  /// Code of the language every missing translation falls back to.
  static constexpr std::string_view kFallbackCode = "en";
  /// Preference key (a string: the language code) that remembers the chosen language.
  static constexpr std::string_view kPreferenceKey = "tq.localization.language";
  /// Folder below the content root that holds the language files.
  static constexpr std::string_view kFolder = "languages";

  struct Language {
    std::string code;
    std::string name;
    bool rightToLeft = false;
    std::map<std::string, std::string, std::less<>> terms;
  };
  using ParameterMap = std::map<std::string, std::string, std::less<>>;

  /// How Translate(term, options) prepares a translation for display.
  struct TranslateOptions {
    bool fixRightToLeft = true;               ///< visual order and joined forms for right-to-left text
    int maxLineLength = 0;                    ///< right-to-left lines break before this many code points; 0 = none
    bool leaveNumbers = true;                 ///< false writes digits of right-to-left text as Arabic-Indic
    bool applyParameters = false;             ///< replace "{[NAME]}" by parameter values
    const ParameterMap* parameters = nullptr; ///< consulted before the global values; may be null
  };
  using ListenerId = std::uint64_t;

  /// Reads one language document; `code` names it, `source` names the file in errors.
  static Result<Language> ParseLanguage(const nlohmann::json& doc, std::string code, const std::string& source);
  /// Reads content/languages/<code>.json style files; the code is the file's stem.
  static Result<Language> LoadLanguageFile(const std::filesystem::path& file);
  /// Replaces every language with the *.json files of `folder` and applies the remembered
  /// language. Each subfolder holds one area's texts as <code>.json files of {"terms": {...}},
  /// added to that language; a term given twice is an error. Broken files are left out and all their errors returned
  /// together; the good ones stay loaded. A missing folder is an error and leaves no language.
  static Result<void> LoadFolder(const std::filesystem::path& folder);
  /// Adds a language, or replaces the one with the same code (tests, tools).
  static void AddLanguage(Language language);
  /// Forgets every language and warning; the next use loads from the content root again.
  static void Reset();

  /// Number of languages loaded.
  static int LanguageCount();
  /// Language by position (ordered by code), or nullptr outside 0..LanguageCount()-1.
  static const Language* LanguageAt(int index);
  /// Position of the language with this code or name, or -1.
  static int IndexOf(std::string_view codeOrName);

  /// Position of the current language, -1 when none is loaded.
  static int CurrentIndex();
  /// Code and name of the current language ("" when none is loaded).
  static std::string CurrentCode();
  static std::string CurrentName();
  /// True when the current language is written right to left.
  static bool IsRightToLeft();
  /// Switches to the language with this code or name and remembers it; an unknown language
  /// changes nothing and returns false. Language buttons call it.
  static bool SetCurrentLanguage(std::string_view codeOrName);
  /// Switches by position; false and unchanged outside the range.
  static bool SetCurrentIndex(int index);

  /// The translation of `term` in the current language, else English, else `term` itself (with a
  /// warning the first time that term is asked for).
  static std::string Translate(std::string_view term);
  /// The translation in the current language or English; nullopt when neither has it. No warning.
  static std::optional<std::string> TryTranslate(std::string_view term);
  /// Translate(term), then parameters and right-to-left fixing as `options` say (parameters
  /// first, so their values are reordered with the text around them).
  static std::string Translate(std::string_view term, const TranslateOptions& options);
  /// Replaces each "{[NAME]}" in `text` by `local`'s value, else the global one; unknown names stay.
  static std::string ApplyParameters(std::string_view text, const ParameterMap* local = nullptr);
  /// Sets a global parameter value used by every translation with parameters on.
  static void SetParameterValue(std::string_view name, std::string value);

  /// Calls `listener` after every change of the current language; returns its id.
  static ListenerId AddLanguageChangedListener(std::function<void()> listener);
  /// Stops calling a listener; unknown ids are ignored.
  static void RemoveLanguageChangedListener(ListenerId id);

  /// Every problem of the language files in `folder`: files that do not read, no file at all,
  /// and each term some language has that another lacks (or leaves empty), naming file and term.
  static std::vector<std::string> CheckFolder(const std::filesystem::path& folder);
};

} // namespace tq
