/*
 * Holds the language tables of the running world and answers term lookups from them. Queries about
 * languages and terms go through EnsureLoaded, which fills the tables on first use; LoadFolder
 * reads the language files first and then merges the area parts into them. All of this works on
 * one State per world, where the current language is a position in the language list, so code that
 * reorders the list must find that position again. A lookup tries the current language, then the
 * fallback, and Translate finally returns the term itself.
 */
#include "engine/localization/Localization.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/JsonFile.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Resources.h"
#include "engine/io/Template.h"
#include "engine/localization/RtlText.h"

#include <algorithm>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace tq {
namespace {

// The current language is an index into `languages`, with -1 for none. Changing the list can
// therefore make it point at another language, and it also invalidates pointers handed out by
// LanguageAt.
struct State {
  std::vector<Localization::Language> languages; // ordered by code
  int current = -1;
  bool loaded = false; // tables set, by a folder load or by hand
  std::set<std::string, std::less<>> warnedTerms;
  Localization::ParameterMap parameters;
  std::vector<std::pair<Localization::ListenerId, std::function<void()>>> listeners;
  Localization::ListenerId nextListener = 1;
};

// Each world has its own tables and current language.
State& S() { return World::Running().Ensure<State>(); }

// Compares exactly, including case, and searches all codes before any name, so a code wins over
// another language's equal name. It does not call EnsureLoaded, which lets the loading code use it
// without starting another load.
int FindIndex(std::string_view codeOrName) {
  const auto& langs = S().languages;
  for (size_t i = 0; i < langs.size(); ++i)
    if (langs[i].code == codeOrName) return static_cast<int>(i);
  for (size_t i = 0; i < langs.size(); ++i)
    if (langs[i].name == codeOrName) return static_cast<int>(i);
  return -1;
}

// The remembered language if it is still shipped, else English, else the first one.
void ChooseStartLanguage() {
  State& s = S();
  s.current = -1;
  if (s.languages.empty()) return;
  const std::string remembered = PlayerPrefs::GetString(Localization::kPreferenceKey);
  // A remembered code that no longer matches gives -1 and falls through to the next choice. The
  // preference itself is not rewritten, so that language is picked again if a later load brings it
  // back.
  if (!remembered.empty()) s.current = FindIndex(remembered);
  if (s.current < 0) s.current = FindIndex(Localization::kFallbackCode);
  if (s.current < 0) s.current = 0;
}

void EnsureLoaded() {
  State& s = S();
  if (s.loaded) return;
  s.loaded = true; // one attempt per run: a missing folder is reported once, not per lookup
  const auto folder = Resources::ContentRoot() / Localization::kFolder;
  if (Resources::ContentRoot().empty()) {
    Log::Warning("Localization: no content folder is set, so there are no language tables");
    return;
  }
  // An error here does not have to mean empty tables: LoadFolder keeps the languages that could be
  // read.
  if (auto r = Localization::LoadFolder(folder); !r) Log::Error(r.ErrorMessage());
}

// Treats an empty text like an absent term, which sends TryTranslate on to the fallback and makes
// CheckFolder report it. The pointer refers into the language's own map.
const std::string* Lookup(const Localization::Language& language, std::string_view term) {
  auto it = language.terms.find(term);
  if (it == language.terms.end() || it->second.empty()) return nullptr;
  return &it->second;
}

} // namespace

// Builds the language completely or not at all: the first wrong entry returns an error with its
// path in the document. Empty translations are accepted here and only count as missing at lookup.
Result<Localization::Language> Localization::ParseLanguage(const nlohmann::json& doc, std::string code,
                                                           const std::string& source) {
  if (!doc.is_object()) return Error{source + ": a language file is an object with \"language\" and \"terms\""};
  Language language;
  language.code = std::move(code);
  const auto name = doc.find("language");
  if (name == doc.end() || !name->is_string() || name->get<std::string>().empty())
    return Error{source + ": /language: the language's name is missing (a non-empty string)"};
  language.name = name->get<std::string>();
  if (const auto rtl = doc.find("rightToLeft"); rtl != doc.end()) {
    if (!rtl->is_boolean()) return Error{source + ": /rightToLeft: expected true or false"};
    language.rightToLeft = rtl->get<bool>();
  }
  const auto terms = doc.find("terms");
  if (terms == doc.end() || !terms->is_object())
    return Error{source + ": /terms: expected an object of term: translation"};
  for (const auto& [term, text] : terms->items()) {
    if (!text.is_string()) return Error{source + ": /terms/" + term + ": expected a string"};
    language.terms.emplace(term, text.get<std::string>());
  }
  return language;
}

Result<Localization::Language> Localization::LoadLanguageFile(const std::filesystem::path& file) {
  auto doc = JsonFile::Read(file);
  if (!doc) return Error{doc.ErrorMessage()};
  // The stem is the file name without its extension, so "de.json" gives the code "de".
  return ParseLanguage(doc.Value(), file.stem().string(), file.string());
}

namespace {

// Every *.json directly in `folder` (sorted), or an error naming the folder.
Result<std::vector<std::filesystem::path>> JsonFilesIn(const std::filesystem::path& folder,
                                                       std::vector<std::filesystem::path>* subfolders = nullptr) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // The error_code forms throughout: a folder that cannot be listed is an error, not an abort.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from `ec` so that one entry whose type cannot be read is skipped without ending
    // the whole listing.
    std::error_code typeError;
    if (it->is_regular_file(typeError) && it->path().extension() == ".json") files.push_back(it->path());
    if (subfolders && it->is_directory(typeError)) subfolders->push_back(it->path());
  }
  // An error in the middle of the listing discards what was collected, so a caller does not
  // mistake a partial list for the full one.
  if (ec) return Error{folder.string() + ": the language folder cannot be listed: " + ec.message()};
  // Directory iteration has no guaranteed order; sorting makes the load order and the order of
  // errors repeatable.
  std::sort(files.begin(), files.end());
  if (subfolders) std::sort(subfolders->begin(), subfolders->end());
  return files;
}

// A part file (<area>/<code>.json: {"terms": {...}}) adds an area's texts to a language; the
// areas stay apart so each can be edited on its own, and a term given twice is refused.
std::string MergePart(const std::filesystem::path& file, std::vector<Localization::Language>& languages) {
  const std::string source = file.string();
  const std::string code = file.stem().string();
  // The language must already be loaded from its main file, which is why LoadFolder handles the
  // areas last. If that main file was broken, its parts are reported here too.
  auto language = std::find_if(languages.begin(), languages.end(), [&](const auto& l) { return l.code == code; });
  if (language == languages.end()) return source + ": there is no language '" + code + "' to add these terms to";
  auto doc = JsonFile::Read(file);
  if (!doc) return doc.ErrorMessage();
  // Calling find on a document that is not an object is avoided by using end(), which leads to the
  // same error as missing terms.
  const auto terms = doc.Value().is_object() ? doc.Value().find("terms") : doc.Value().end();
  if (terms == doc.Value().end() || !terms->is_object())
    return source + ": /terms: expected an object of term: translation";
  // Everything is checked before anything is added, so a refused part leaves the language as it
  // was. A term already present with an empty text still counts as given.
  for (const auto& [term, text] : terms->items()) {
    if (!text.is_string()) return source + ": /terms/" + term + ": expected a string";
    if (language->terms.count(term)) return source + ": /terms/" + term + ": the term is already given elsewhere";
  }
  for (const auto& [term, text] : terms->items()) language->terms.emplace(term, text.get<std::string>());
  // An empty string means success.
  return {};
}

} // namespace

Result<void> Localization::LoadFolder(const std::filesystem::path& folder) {
  State& s = S();
  // The old tables go first, so every early return below leaves no language and a current index of
  // -1. Listeners and parameters are kept, and listeners are not called by a load.
  s.languages.clear();
  s.warnedTerms.clear();
  s.current = -1;
  // Set even if the load fails, so that EnsureLoaded does not replace the result with the default
  // folder.
  s.loaded = true;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec))
    return Error{folder.string() + ": the language folder does not exist"};

  std::vector<std::filesystem::path> areas;
  auto files = JsonFilesIn(folder, &areas);
  if (!files) return Error{files.ErrorMessage()};

  std::string errors;
  const auto note = [&errors](const std::string& error) { errors += (errors.empty() ? "" : "\n") + error; };
  for (const auto& file : files.Value()) {
    auto language = LoadLanguageFile(file);
    if (!language) {
      note(language.ErrorMessage());
      continue;
    }
    s.languages.push_back(std::move(language.Value()));
  }
  for (const auto& area : areas) {
    // Called without a subfolder list, so folders nested inside an area are not read.
    auto parts = JsonFilesIn(area);
    if (!parts) {
      note(parts.ErrorMessage());
      continue;
    }
    for (const auto& part : parts.Value())
      if (std::string error = MergePart(part, s.languages); !error.empty()) note(error);
  }
  ChooseStartLanguage();
  if (!errors.empty()) return Error{errors};
  return {};
}

void Localization::AddLanguage(Language language) {
  State& s = S();
  s.loaded = true;
  // Remember the code, not the index, because the sort below can move the current language. With
  // "de" current at 0 in {de, en}, adding "ar" gives {ar, de, en} and "de" is found again at 1.
  const std::string keepCode = s.current >= 0 ? s.languages[s.current].code : std::string();
  auto& langs = s.languages;
  auto it = std::find_if(langs.begin(), langs.end(), [&](const Language& l) { return l.code == language.code; });
  if (it != langs.end())
    *it = std::move(language);
  else
    langs.push_back(std::move(language));
  std::sort(langs.begin(), langs.end(), [](const Language& a, const Language& b) { return a.code < b.code; });
  if (keepCode.empty())
    ChooseStartLanguage();
  else
    s.current = FindIndex(keepCode);
}

// Listeners and the id counter survive, so ids handed out earlier stay valid. The stored
// preference is not touched either.
void Localization::Reset() {
  State& s = S();
  s.languages.clear();
  s.warnedTerms.clear();
  s.current = -1;
  s.loaded = false;
  s.parameters.clear();
}

int Localization::LanguageCount() {
  EnsureLoaded();
  return static_cast<int>(S().languages.size());
}

const Localization::Language* Localization::LanguageAt(int index) {
  EnsureLoaded();
  const auto& langs = S().languages;
  if (index < 0 || index >= static_cast<int>(langs.size())) return nullptr;
  return &langs[static_cast<size_t>(index)];
}

int Localization::IndexOf(std::string_view codeOrName) {
  EnsureLoaded();
  return FindIndex(codeOrName);
}

int Localization::CurrentIndex() {
  EnsureLoaded();
  return S().current;
}

std::string Localization::CurrentCode() {
  // With no language loaded the index is -1, for which LanguageAt returns null.
  const Language* l = LanguageAt(CurrentIndex());
  return l ? l->code : std::string();
}

std::string Localization::CurrentName() {
  const Language* l = LanguageAt(CurrentIndex());
  return l ? l->name : std::string();
}

bool Localization::IsRightToLeft() {
  const Language* l = LanguageAt(CurrentIndex());
  return l && l->rightToLeft;
}

bool Localization::SetCurrentLanguage(std::string_view codeOrName) {
  EnsureLoaded();
  // An unknown language gives -1, which SetCurrentIndex rejects before it changes or stores
  // anything.
  return SetCurrentIndex(FindIndex(codeOrName));
}

bool Localization::SetCurrentIndex(int index) {
  EnsureLoaded();
  State& s = S();
  if (index < 0 || index >= static_cast<int>(s.languages.size())) return false;
  const bool changed = s.current != index;
  s.current = index;
  // Stored even when the index stays the same: the current language may have come from the
  // start-up fallback, and choosing it explicitly must still be remembered.
  PlayerPrefs::SetString(kPreferenceKey, s.languages[static_cast<size_t>(index)].code);
  if (changed) {
    // A listener may add or remove listeners; call the ones present now.
    const auto listeners = s.listeners;
    for (const auto& [id, call] : listeners)
      if (call) call();
  }
  return true;
}

Localization::ListenerId Localization::AddLanguageChangedListener(std::function<void()> listener) {
  State& s = S();
  // Ids start at 1 and count upwards without reuse, so removing an old id cannot hit a newer
  // listener.
  const ListenerId id = s.nextListener++;
  s.listeners.emplace_back(id, std::move(listener));
  return id;
}

void Localization::RemoveLanguageChangedListener(ListenerId id) {
  std::erase_if(S().listeners, [id](const auto& l) { return l.first == id; });
}

void Localization::SetParameterValue(std::string_view name, std::string value) {
  S().parameters.insert_or_assign(std::string(name), std::move(value));
}

// Copies text up to each placeholder, then the value. In "Hi {[NAME]}!" open is 3 and close is 9,
// so the name is the 4 characters from 5 and the scan goes on at 11 with "!". Inserted values are
// not scanned again, so a placeholder inside a value stays as written.
std::string Localization::ApplyParameters(std::string_view text, const ParameterMap* local) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find("{[", i);
    const std::size_t close = open == std::string_view::npos ? open : text.find("]}", open + 2);
    // Without a complete placeholder ahead, the rest is copied unchanged, including an unclosed
    // "{[".
    if (close == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const std::string_view name = text.substr(open + 2, close - open - 2);
    const std::string* value = nullptr;
    // A local entry with an empty value still counts as found: it replaces the placeholder with
    // nothing and hides the global value.
    if (local)
      if (auto it = local->find(name); it != local->end()) value = &it->second;
    if (!value)
      if (auto it = S().parameters.find(name); it != S().parameters.end()) value = &it->second;
    if (value)
      out += *value;
    else
      out.append(text.substr(open, close + 2 - open));
    i = close + 2;
  }
  return out;
}

std::string Localization::Translate(std::string_view term, const TranslateOptions& options) {
  // A missing term comes back as its own text and passes through the same steps. The right-to-left
  // step depends on the option alone, not on the current language's rightToLeft flag.
  std::string text = Translate(term);
  if (options.applyParameters) text = ApplyParameters(text, options.parameters);
  if (options.fixRightToLeft)
    text = RtlText::Fix(text, {.maxLineLength = options.maxLineLength, .leaveNumbers = options.leaveNumbers});
  return text;
}

// Works on its own list of languages and leaves the running world's tables and current language
// alone. Files that fail to parse are reported once and then left out of the term comparison.
std::vector<std::string> Localization::CheckFolder(const std::filesystem::path& folder) {
  std::vector<std::string> errors;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    errors.push_back(folder.string() + ": the language folder does not exist");
    return errors;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::pair<std::filesystem::path, Language>> languages;
  for (const auto& file : files) {
    auto language = LoadLanguageFile(file);
    if (language)
      languages.emplace_back(file, std::move(language.Value()));
    else
      errors.push_back(language.ErrorMessage());
  }
  if (files.empty()) errors.push_back(folder.string() + ": no language files (<code>.json)");

  // The first file that has each term, so the report can say where it is translated.
  std::map<std::string, std::string, std::less<>> firstHolder;
  for (const auto& [file, language] : languages)
    for (const auto& [term, text] : language.terms)
      if (!text.empty()) firstHolder.emplace(term, file.filename().string());
  for (const auto& [file, language] : languages)
    for (const auto& [term, holder] : firstHolder)
      if (!Lookup(language, term))
        errors.push_back(fmt::format("{}: /terms/{}: the term is missing in {} (it is in {})", file.string(), term,
                                     language.name, holder));
  return errors;
}

std::optional<std::string> Localization::TryTranslate(std::string_view term) {
  EnsureLoaded();
  const State& s = S();
  if (s.current >= 0)
    if (const std::string* t = Lookup(s.languages[static_cast<size_t>(s.current)], term)) return *t;
  // Skipped when the fallback is the current language, since that table has just been searched.
  if (const int fallback = FindIndex(kFallbackCode); fallback >= 0 && fallback != s.current)
    if (const std::string* t = Lookup(s.languages[static_cast<size_t>(fallback)], term)) return *t;
  return std::nullopt;
}

std::string Localization::Translate(std::string_view term) {
  if (auto t = TryTranslate(term)) return *t;
  State& s = S();
  // insert reports false for a term already in the set, so repeats return silently. The set is not
  // split by language: after a switch, a term warned about before stays quiet until LoadFolder or
  // Reset clears it.
  if (!s.warnedTerms.insert(std::string(term)).second) return std::string(term);
  const std::string current = CurrentCode();
  if (current.empty() || current == kFallbackCode)
    Log::Warning("Localization: no translation of term '{}' in '{}'; the term is shown as it is", term, kFallbackCode);
  else
    Log::Warning("Localization: no translation of term '{}' in '{}' or '{}'; the term is shown as it is", term, current,
                 kFallbackCode);
  return std::string(term);
}

} // namespace tq
