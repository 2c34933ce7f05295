#include "engine/io/PreferenceStore.h"

#include "engine/platform/AtomicFile.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cassert>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

namespace tq {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = AtomicFile::kTemporaryMark;
constexpr std::size_t kTemporaryRandomLength = AtomicFile::kTemporaryRandomLength;

std::string ErrnoText(int error) { return std::strerror(error); }

// JSON text must be UTF-8; refusing bad bytes here keeps every later write from failing.
bool IsValidUtf8(std::string_view s) {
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
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    const bool overlong = (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool SameValue(const std::variant<std::int32_t, float, std::string>& a,
               const std::variant<std::int32_t, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  // Bitwise for floats: -0 and 0 are written differently, and NaN never gets in.
  if (const float* fa = std::get_if<float>(&a)) return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

struct FileText {
  bool exists = false;
  std::string text;
  std::string error; // non-empty when the file exists but could not be read
};

FileText ReadWholeFile(const fs::path& file) {
  FileText out;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  if (ec || status.type() == fs::file_type::not_found) {
    if (ec && ec != std::errc::no_such_file_or_directory) {
      out.exists = true;
      out.error = ec.message();
    }
    return out;
  }
  out.exists = true;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    out.error = ErrnoText(errno);
    return out;
  }
  char buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    out.text.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(f)) out.error = ErrnoText(errno ? errno : EIO);
  std::fclose(f);
  return out;
}

Result<std::int32_t> ParseInt(const Json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return static_cast<std::int32_t>(u);
  } else if (v.is_number_integer()) {
    const auto s = v.get<std::int64_t>();
    if (s >= std::numeric_limits<std::int32_t>::min() && s <= std::numeric_limits<std::int32_t>::max()) return static_cast<std::int32_t>(s);
  }
  return Error{"is not a 32-bit integer"};
}

Result<float> ParseFloat(const Json& v) {
  if (!v.is_number()) return Error{"is not a number"};
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return Error{"is out of the float range"};
  return static_cast<float>(d);
}

} // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : m_file(std::move(file)) {}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t fallback) const {
  const auto it = m_values.find(key);
  if (it == m_values.end()) return fallback;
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
  Store(key, std::string(value));
}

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
  m_loaded = true;
  RemoveStaleTemporaries();

  const FileText file = ReadWholeFile(m_file);
  if (!file.exists) return {};
  if (!file.error.empty()) return SetAside("cannot be read: " + file.error);
  if (Result<void> read = ReadFile(file.text); !read) {
    m_values.clear();
    return SetAside(read.ErrorMessage());
  }
  return {};
}

Result<void> PreferenceStore::ReadFile(const std::string& text) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return Error{std::string("is not valid JSON: ") + e.what()};
  }
  if (!root.is_object()) return Error{"is not a JSON object"};
  const auto format = root.find("format");
  if (format == root.end() || !format->is_string() || *format != kFormat)
    return Error{fmt::format("has no \"format\": \"{}\" member", kFormat)};
  const auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer()) return Error{"has no integer \"version\""};
  if (version->get<std::int64_t>() != kVersion)
    return Error{fmt::format("has version {}, this build reads version {}", version->dump(), kVersion)};
  const auto values = root.find("values");
  if (values == root.end() || !values->is_object()) return Error{"has no \"values\" object"};

  for (const auto& [key, entry] : values->items()) {
    if (!entry.is_object() || entry.size() != 1)
      return Error{fmt::format("value \"{}\" is not an object with one member naming its type", key)};
    const auto member = entry.begin();
    const std::string& type = member.key();
    const Json& v = member.value();
    if (type == "int") {
      Result<std::int32_t> n = ParseInt(v);
      if (!n) return Error{fmt::format("value \"{}\" {}", key, n.ErrorMessage())};
      m_values.emplace(key, *n);
    } else if (type == "float") {
      Result<float> f = ParseFloat(v);
      if (!f) return Error{fmt::format("value \"{}\" {}", key, f.ErrorMessage())};
      m_values.emplace(key, *f);
    } else if (type == "string") {
      if (!v.is_string()) return Error{fmt::format("value \"{}\" is not a string", key)};
      m_values.emplace(key, v.get<std::string>());
    } else {
      return Error{fmt::format("value \"{}\" has unknown type \"{}\"", key, type)};
    }
  }
  return {};
}

Result<void> PreferenceStore::SetAside(const std::string& reason) {
  auto moved = AtomicFile::SetAside(m_file);
  if (!moved) {
    m_writeBlocked = true;
    std::string message = fmt::format(
        "preferences file '{}' {}; {}, so it is left untouched and preferences will not be saved this run",
        m_file.string(), reason, moved.ErrorMessage());
    Log::Error(message);
    return Error{std::move(message)};
  }
  Log::Warning("preferences file '{}' {}; it was moved aside to '{}' and the preferences start empty", m_file.string(),
               reason, moved->string());
  return {};
}

void PreferenceStore::RemoveStaleTemporaries() const {
  // Only a write killed between creating and renaming its temporary leaves one behind.
  const std::string prefix = m_file.filename().string() + std::string(kTemporaryMark);
  const fs::path folder = m_file.has_parent_path() ? m_file.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + kTemporaryRandomLength && name.starts_with(prefix)) {
      std::error_code removeError;
      fs::remove(it->path(), removeError);
    }
  }
}

std::string PreferenceStore::Serialise() const {
  Json values = Json::object();
  for (const auto& [key, value] : m_values) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) values[key] = Json::object({{"int", *i}});
    else if (const auto* f = std::get_if<float>(&value)) values[key] = Json::object({{"float", *f}});
    else values[key] = Json::object({{"string", std::get<std::string>(value)}});
  }
  Json root = Json::object();
  root["format"] = kFormat;
  root["version"] = kVersion;
  root["values"] = std::move(values);
  return root.dump(2) + "\n";
}

Result<void> PreferenceStore::WriteAtomically(const std::string& text) const {
  return AtomicFile::Write(m_file, text);
}

void PreferenceStore::ReportWriteFailure(const std::string& message) {
  ++m_failedWrites;
  if (message == m_lastWriteError) return;
  m_lastWriteError = message;
  Log::Error("{}; will retry (further identical failures are not logged)", message);
}

Result<void> PreferenceStore::Flush() {
  assert(m_loaded && "PreferenceStore::Flush before Load would overwrite the file unread");
  if (!m_loaded) {
    std::string message = fmt::format("preferences not written to '{}': the store was never loaded", m_file.string());
    ReportWriteFailure(message);
    return Error{std::move(message)};
  }
  if (!m_dirty) return {};
  if (m_writeBlocked) {
    std::string message = fmt::format(
        "preferences not written: '{}' could not be read or moved aside at load, so it is left untouched", m_file.string());
    ReportWriteFailure(message);
    return Error{std::move(message)};
  }
  if (Result<void> written = WriteAtomically(Serialise()); !written) {
    std::string message = fmt::format("could not write preferences to '{}': {}", m_file.string(), written.ErrorMessage());
    ReportWriteFailure(message);
    return Error{std::move(message)};
  }
  if (m_failedWrites > 0)
    Log::Info("preferences written to '{}' after {} failed attempt(s)", m_file.string(), m_failedWrites);
  m_failedWrites = 0;
  m_lastWriteError.clear();
  m_dirty = false;
  return {};
}

} // namespace tq
