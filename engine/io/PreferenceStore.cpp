/*
 * Keeps typed preferences in a sorted map and mirrors them to one JSON file. Load() must come
 * first: it resets the state, reads and checks the file, and then either accepts it, rewrites it
 * without its bad entries, moves it aside or blocks writing. Setters refuse what JSON cannot carry
 * and pass the rest to Store(), which marks the store dirty only on a real change. Flush() turns
 * that flag into a whole-file write and clears it only after success. Failures funnel through
 * ReportWriteFailure(), so a call repeated every frame does not flood the log.
 */
#include "engine/io/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/io/JsonFile.h"
#include "engine/platform/AtomicFile.h"

#include <bit>
#include <cassert>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tq {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// JSON text must be UTF-8; refusing bad bytes here keeps every later write from failing.
bool IsValidUtf8(std::string_view s) {
  // Decodes one code point per round: the lead byte gives the length and top bits, and each
  // following byte adds six bits. For C3 A9, cp starts at 3 and becomes (3 << 6) | 0x29 = 0xE9.
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      // Reached by a stray continuation byte (80 to BF) and by F8 to FF, which cannot start a
      // sequence.
      return false;
    }
    // The last byte needed is at i + extra, so a sequence cut off by the end of the string is
    // refused before s[i + k] could read past it.
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Each length has a smallest code point; C0 80 decodes to 0, which fits in one byte, so it is
    // overlong. Surrogates and values above 10FFFF, such as F4 90 80 80, are well-formed bit
    // patterns but not valid UTF-8.
    const bool overlong = (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool SameValue(const std::variant<std::int32_t, float, std::string>& a,
               const std::variant<std::int32_t, float, std::string>& b) {
  // A change of type counts as a change even when the numbers agree: integer 1 and float 1.0
  // differ. It also makes the std::get<float>(b) below valid once a is known to hold a float.
  if (a.index() != b.index()) return false;
  // Bitwise for floats: -0 and 0 are written differently, and NaN never gets in.
  if (const float* fa = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

// The reader turns numbers beyond a double ("1e400") into null, so that only their entry is lost.
constexpr std::string_view kNullOrHuge = "is null or a number too large to read";

Result<std::int32_t> ParseInt(const Json& v) {
  if (v.is_null()) return Error{std::string(kNullOrHuge)};
  // The parser stores non-negative integers as unsigned and negative ones as signed, so each kind
  // is range-checked in its own type before narrowing. 2147483647 passes, while 2147483648 falls
  // through to the error. A number written as 5.0 is floating point and is refused too.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return static_cast<std::int32_t>(u);
  } else if (v.is_number_integer()) {
    const auto s = v.get<std::int64_t>();
    if (s >= std::numeric_limits<std::int32_t>::min() && s <= std::numeric_limits<std::int32_t>::max())
      return static_cast<std::int32_t>(s);
  }
  return Error{"is not a 32-bit integer"};
}

Result<float> ParseFloat(const Json& v) {
  if (v.is_null()) return Error{std::string(kNullOrHuge)};
  if (!v.is_number()) return Error{"is not a number"};
  // Whole numbers are accepted here, so a hand-edited { "float": 2 } loads as 2.0. The range is
  // checked as a double because converting a value beyond FLT_MAX to float is undefined.
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return Error{"is out of the float range"};
  return static_cast<float>(d);
}

} // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : m_file(std::move(file)) {}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t fallback) const {
  const auto it = m_values.find(key);
  if (it == m_values.end()) return fallback;
  // get_if gives null when the key holds another type, which leads to the fallback instead of a
  // conversion or an exception.
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
  const auto it = m_values.find(key);
  if (it == m_values.end()) return fallback;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto it = m_values.find(key);
  if (it == m_values.end()) return std::string(fallback);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(fallback);
}

bool PreferenceStore::AcceptKey(std::string_view key, std::string_view operation) const {
  if (IsValidUtf8(key)) return true;
  // The key is left out of the message because its bytes are not valid text.
  Log::Warning("preferences: {} refused: the key is not valid UTF-8", operation);
  return false;
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  if (AcceptKey(key, "SetInt")) Store(key, value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  if (!AcceptKey(key, "SetFloat")) return;
  if (!std::isfinite(value)) {
    Log::Warning("preferences: SetFloat(\"{}\") refused: {} cannot be stored, the key keeps its value", key, value);
    return;
  }
  Store(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (!AcceptKey(key, "SetString")) return;
  if (!IsValidUtf8(value)) {
    Log::Warning("preferences: SetString(\"{}\") refused: the value is not valid UTF-8, the key keeps its value", key);
    return;
  }
  // The explicit std::string is needed: a string_view does not convert to Value implicitly.
  Store(key, std::string(value));
}

// Expects a key and value the setters have already checked. The map's std::less<> lets find() take
// the string_view directly, so a key string is built only for a new entry. Storing an equal value
// returns early and leaves m_dirty alone, so setting the same value every frame causes no writes.
void PreferenceStore::Store(std::string_view key, Value value) {
  const auto it = m_values.find(key);
  if (it == m_values.end()) {
    m_values.emplace(std::string(key), std::move(value));
  } else if (!SameValue(it->second, value)) {
    it->second = std::move(value);
  } else {
    return;
  }
  m_dirty = true;
}

bool PreferenceStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
  const auto it = m_values.find(key);
  if (it == m_values.end()) return;
  m_values.erase(it);
  m_dirty = true;
}

void PreferenceStore::DeleteAll() {
  if (m_values.empty()) return;
  m_values.clear();
  m_dirty = true;
}

Result<void> PreferenceStore::Load() {
  m_values.clear();
  m_dirty = false;
  m_writeBlocked = false;
  m_lastWriteError.clear();
  m_failedWrites = 0;
  // Set before reading because KeepGoodEntries() calls Flush() from inside this function, and
  // Flush() refuses to run on an unloaded store. It stays set when loading fails; m_writeBlocked
  // then protects the file.
  m_loaded = true;
  RemoveStaleTemporaries();

  JsonFile::ReadFailure failure = JsonFile::ReadFailure::None;
  Result<std::string> text = JsonFile::ReadText(m_file, kMaxFileBytes, &failure);
  // A first start is not an error. The store stays empty and not dirty, so no file appears until a
  // value is set.
  if (failure == JsonFile::ReadFailure::Missing) return {};
  if (failure == JsonFile::ReadFailure::Unreadable) {
    // A good file we may not read must not be replaced by an empty store.
    m_writeBlocked = true;
    std::string message = fmt::format("preferences: {}; it is left where it is and preferences will not be saved "
                                      "this run",
                                      text.ErrorMessage());
    Log::Error(message);
    return Error{std::move(message)};
  }
  // Missing and unreadable files have been handled above, so what is left is treated as a file
  // over the size limit and goes the way of a damaged one.
  if (!text) return SetAside(fmt::format("is over the limit of {} bytes", kMaxFileBytes));

  std::vector<std::string> dropped;
  if (Result<void> read = ReadFile(*text, dropped); !read) {
    m_values.clear();
    return SetAside(read.ErrorMessage());
  }
  if (!dropped.empty()) return KeepGoodEntries(*text, dropped);
  return {};
}

// Checks the envelope first and fails as a whole if that is wrong, before adding any value. After
// that, a bad entry costs just itself: its key and reason go into `dropped` and the loop carries
// on.
Result<void> PreferenceStore::ReadFile(const std::string& text, std::vector<std::string>& dropped) {
  Result<Json> parsed = JsonFile::Parse(text, m_file.string(), JsonFile::Overflow::Null);
  if (!parsed) {
    // The parser's message starts with the file name, which the caller's line already gives.
    std::string reason =
        parsed.ErrorMessage().substr(std::min(parsed.ErrorMessage().size(), m_file.string().size() + 2));
    // The cut removes the file name plus two separator characters; the std::min keeps substr from
    // throwing if the message is shorter than that.
    return Error{"is not valid JSON: " + reason};
  }
  const Json& root = *parsed;
  if (!root.is_object()) return Error{"is not a JSON object"};
  const auto format = root.find("format");
  if (format == root.end() || !format->is_string() || *format != kFormat)
    return Error{fmt::format("has no \"format\": \"{}\" member", kFormat)};
  const auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer()) return Error{"has no integer \"version\""};
  // Compared in the stored width, without narrowing to int: 4294967297 would typically become 1
  // and pass as the current version.
  if (version->is_number_unsigned() ? version->get<std::uint64_t>() != static_cast<std::uint64_t>(kVersion)
                                    : version->get<std::int64_t>() != kVersion)
    return Error{fmt::format("has version {}, this build reads version {}", version->dump(), kVersion)};
  const auto values = root.find("values");
  if (values == root.end() || !values->is_object()) return Error{"has no \"values\" object"};

  for (const auto& [key, entry] : values->items()) {
    Result<Value> value = ParseEntry(entry);
    if (value)
      m_values.emplace(key, std::move(*value));
    else
      dropped.push_back(fmt::format("\"{}\" ({})", key, value.ErrorMessage()));
  }
  return {};
}

Result<PreferenceStore::Value> PreferenceStore::ParseEntry(const Json& entry) {
  // Exactly one member is required so that the type is unambiguous: { "int": 500 } gives integer
  // 500, while { "int": 1, "float": 2 } is dropped.
  if (!entry.is_object() || entry.size() != 1) return Error{"not an object with one member naming its type"};
  const auto member = entry.begin();
  const std::string& type = member.key();
  const Json& v = member.value();
  if (type == "int") {
    Result<std::int32_t> n = ParseInt(v);
    if (!n) return Error{n.ErrorMessage()};
    return Value(*n);
  }
  if (type == "float") {
    Result<float> f = ParseFloat(v);
    if (!f) return Error{f.ErrorMessage()};
    return Value(*f);
  }
  if (type == "string") {
    if (!v.is_string()) return Error{"is not a string"};
    return Value(v.get<std::string>());
  }
  return Error{fmt::format("has unknown type \"{}\"", type)};
}

Result<void> PreferenceStore::KeepGoodEntries(const std::string& original, const std::vector<std::string>& dropped) {
  // The original stays whole under a new name before the file is rewritten without the bad
  // entries, so that at every moment one of the two holds everything that was readable.
  Result<fs::path> copy = AtomicFile::KeepCopy(m_file, original);
  const std::string what =
      fmt::format("has {} bad entr{} that {} dropped: {}", dropped.size(), dropped.size() == 1 ? "y" : "ies",
                  dropped.size() == 1 ? "was" : "were", fmt::join(dropped, ", "));
  if (!copy) {
    // The good entries stay usable in memory, but with no copy of the original a rewrite would
    // lose the dropped ones for good, so writing is blocked.
    m_writeBlocked = true;
    std::string message = fmt::format("preferences file '{}' {}; {}, so the file is left untouched, the other "
                                      "entries ({}) are used and preferences will not be saved this run",
                                      m_file.string(), what, copy.ErrorMessage(), m_values.size());
    Log::Error(message);
    return Error{std::move(message)};
  }
  // Memory now holds less than the file, and Flush() does nothing unless the store is dirty.
  m_dirty = true;
  Log::Warning("preferences file '{}' {}; the original was kept as '{}' and the other entries ({}) are kept",
               m_file.string(), what, copy->string(), m_values.size());
  // If this write fails, Load() fails too, but the store stays dirty and unblocked, so a later
  // Flush() tries again.
  if (Result<void> flushed = Flush(); !flushed) return flushed;
  return {};
}

Result<void> PreferenceStore::SetAside(const std::string& reason) {
  auto moved = AtomicFile::SetAside(m_file);
  if (!moved) {
    // The damaged file still sits at m_file, where the next write would replace it.
    m_writeBlocked = true;
    std::string message =
        fmt::format("preferences file '{}' {}; {}, so it is left untouched and preferences will not be saved this run",
                    m_file.string(), reason, moved.ErrorMessage());
    Log::Error(message);
    return Error{std::move(message)};
  }
  Log::Warning("preferences file '{}' {}; it was moved aside to '{}' and the preferences start empty", m_file.string(),
               reason, moved->string());
  // Success, with the store empty and not dirty: a new file is written once a value changes.
  return {};
}

// A bare file name has an empty parent path, so "." stands in for the current folder.
void PreferenceStore::RemoveStaleTemporaries() const {
  // Only a write killed between creating and renaming its temporary leaves one behind.
  AtomicFile::RemoveStaleTemporaries(m_file.has_parent_path() ? m_file.parent_path() : fs::path("."),
                                     m_file.filename().string());
}

std::string PreferenceStore::Serialise() const {
  Json values = Json::object();
  for (const auto& [key, value] : m_values) {
    // Each value is tagged with its type, the form ParseEntry() reads back. A float widens to a
    // double exactly, so 0.1f is written as 0.10000000149011612 and narrows to the same float on
    // load. The final else assumes a string; another alternative in Value would make std::get
    // throw there.
    if (const auto* i = std::get_if<std::int32_t>(&value))
      values[key] = Json::object({{"int", *i}});
    else if (const auto* f = std::get_if<float>(&value))
      values[key] = Json::object({{"float", *f}});
    else
      values[key] = Json::object({{"string", std::get<std::string>(value)}});
  }
  Json root = Json::object();
  root["format"] = kFormat;
  root["version"] = kVersion;
  root["values"] = std::move(values);
  // dump() throws on invalid UTF-8 by default, which is why the setters check keys and strings
  // before storing them.
  return root.dump(2) + "\n";
}

Result<void> PreferenceStore::WriteAtomically(const std::string& text) const { return AtomicFile::Write(m_file, text); }

void PreferenceStore::ReportWriteFailure(const std::string& message) {
  ++m_failedWrites;
  // Compares with the last message only, so a different failure is logged at once, and so is the
  // first one if it then returns. The count above still includes the silent repeats.
  if (message == m_lastWriteError) return;
  m_lastWriteError = message;
  Log::Error("{}; will retry (further identical failures are not logged)", message);
}

Result<void> PreferenceStore::Flush() {
  // The assert stops debug builds; with NDEBUG the check below takes over and returns an error
  // instead.
  assert(m_loaded && "PreferenceStore::Flush before Load would overwrite the file unread");
  if (!m_loaded) {
    std::string message = fmt::format("preferences not written to '{}': the store was never loaded", m_file.string());
    ReportWriteFailure(message);
    return Error{std::move(message)};
  }
  // Tested before the block, so a blocked store reports an error only when there are changes it
  // cannot save.
  if (!m_dirty) return {};
  if (m_writeBlocked) {
    std::string message =
        fmt::format("preferences not written: '{}' could not be read or moved aside at load, so it is left untouched",
                    m_file.string());
    ReportWriteFailure(message);
    return Error{std::move(message)};
  }
  const std::string text = Serialise();
  // The store stays dirty here, so once enough is deleted or shortened to fit in 1048576 bytes,
  // the next call writes it.
  if (text.size() > kMaxFileBytes) {
    // A file that the next start would refuse to read is worse than the one already there.
    std::string message = fmt::format("preferences not written to '{}': {} bytes is over the limit of {}",
                                      m_file.string(), text.size(), kMaxFileBytes);
    ReportWriteFailure(message);
    return Error{std::move(message)};
  }
  if (Result<void> written = WriteAtomically(text); !written) {
    std::string message =
        fmt::format("could not write preferences to '{}': {}", m_file.string(), written.ErrorMessage());
    ReportWriteFailure(message);
    return Error{std::move(message)};
  }
  // Pairs with the earlier error line, so the log shows that the trouble ended and how many
  // attempts it took.
  if (m_failedWrites > 0)
    Log::Info("preferences written to '{}' after {} failed attempt(s)", m_file.string(), m_failedWrites);
  m_failedWrites = 0;
  m_lastWriteError.clear();
  // Cleared last, on the success path alone; each failure above returns with the flag still set,
  // which is what makes the next call retry.
  m_dirty = false;
  return {};
}

} // namespace tq
