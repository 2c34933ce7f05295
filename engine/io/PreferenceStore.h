#pragma once
// Persistent key-value store of 32-bit integers, floats and strings, kept in memory and written
// to one JSON file in the data folder.
//
// Each key holds one value of one type; reading it as another type gives the fallback, as does
// reading a key that was never written. The engine host loads the store once at start and calls
// Flush() at the end of every frame and on pause and quit; Flush() writes only when a value
// really changed, and always by replacing the whole file atomically, so a crash or power loss
// leaves either the previous or the new file. A damaged file is moved aside under a "damaged"
// name with a warning and the store starts empty; a file with some bad entries keeps the good
// ones (a copy of the original is kept under a "damaged" name, one warning names the bad ones);
// a file that exists but cannot be read (permissions) stays where it is, and the store refuses
// to write over it for the run. No file is ever overwritten unread.
//
// File layout (version 1):
//   { "format": "torqway-preferences", "version": 1,
//     "values": { "coins": { "int": 500 }, "volume": { "float": 0.5 }, "name": { "string": "Ada" } } }

#include "engine/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tq {

class PreferenceStore {
public:
  static constexpr int kVersion = 1;
  static constexpr std::string_view kFormat = "torqway-preferences";
  /// Name of the file inside the data folder that the engine host gives the store.
  static constexpr std::string_view kFileName = "prefs.json";
  /// Largest file read, in bytes (the save's limit); a larger one counts as damaged.
  static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 20;

  /// A store backed by `file`; nothing is read until Load().
  explicit PreferenceStore(std::filesystem::path file);
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  /// Replaces the contents with the file's (empty when there is none) and removes temporary files
  /// left by an interrupted write. A damaged file is renamed aside with a warning and the call
  /// still succeeds; bad entries are dropped with one warning (the original kept aside, the
  /// cleaned file written at once). It fails when the file cannot be read or a damaged one cannot
  /// be moved aside, and then the store refuses to write so the file stays as it is. Engine host,
  /// once at start.
  Result<void> Load();

  /// Writes every value to the file when something changed since the last write: temporary file,
  /// fsync, rename over the old file, fsync of the folder. A failure logs an error and keeps the
  /// store dirty so the next call retries. Engine frame loop: end of frame, pause, quit.
  Result<void> Flush();

  /// True when the memory contents differ from what was last written or loaded.
  bool IsDirty() const { return m_dirty; }
  /// The backing file.
  const std::filesystem::path& File() const { return m_file; }

  /// The integer under `key`, or `fallback` when the key is missing or holds another type.
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
  /// The float under `key`, or `fallback` when the key is missing or holds another type.
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  /// The string under `key`, or `fallback` when the key is missing or holds another type.
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;

  /// Stores an integer under `key`, replacing any value of any type.
  void SetInt(std::string_view key, std::int32_t value);
  /// Stores a finite float under `key`; NaN and infinities are refused with a warning.
  void SetFloat(std::string_view key, float value);
  /// Stores a UTF-8 string under `key`; invalid UTF-8 is refused with a warning.
  void SetString(std::string_view key, std::string_view value);

  /// True when `key` holds a value of any type.
  bool HasKey(std::string_view key) const;
  /// Removes `key`; a missing key changes nothing.
  void DeleteKey(std::string_view key);
  /// Removes every key.
  void DeleteAll();
  /// Number of keys held.
  std::size_t Size() const { return m_values.size(); }

private:
  using Value = std::variant<std::int32_t, float, std::string>;

  void Store(std::string_view key, Value value);
  bool AcceptKey(std::string_view key, std::string_view operation) const;
  Result<void> ReadFile(const std::string& text, std::vector<std::string>& dropped);
  static Result<Value> ParseEntry(const nlohmann::json& entry);
  Result<void> KeepGoodEntries(const std::string& original, const std::vector<std::string>& dropped);
  Result<void> SetAside(const std::string& reason);
  void RemoveStaleTemporaries() const;
  std::string Serialise() const;
  Result<void> WriteAtomically(const std::string& text) const;
  void ReportWriteFailure(const std::string& message);

  std::filesystem::path m_file;
  std::map<std::string, Value, std::less<>> m_values;
  bool m_loaded = false;
  bool m_dirty = false;
  // Set when an unreadable file could not be moved aside: writing would destroy it.
  bool m_writeBlocked = false;
  // Repeated identical write failures are logged once, not every frame.
  std::string m_lastWriteError;
  int m_failedWrites = 0;
};

} // namespace tq
