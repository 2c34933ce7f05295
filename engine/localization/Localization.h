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
// Not done yet: right-to-left languages are returned in logical order; reordering them for
// display (FriBidi) belongs here and is still to be written. IsRightToLeft() tells callers.
//
// The tables and the current language belong to the running world. Main thread only.

#include "engine/core/Result.h"

#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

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

  /// Reads one language document; `code` names it, `source` names the file in errors.
  static Result<Language> ParseLanguage(const nlohmann::json& doc, std::string code, const std::string& source);
  /// Reads content/languages/<code>.json style files; the code is the file's stem.
  static Result<Language> LoadLanguageFile(const std::filesystem::path& file);
  /// Replaces every language with the *.json files of `folder` and applies the remembered
  /// language. Broken files are left out and all their errors returned together; the good ones
  /// stay loaded. A missing folder is an error and leaves no language.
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
};

} // namespace tq
