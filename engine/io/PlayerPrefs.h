#pragma once
// Static access to the preference store for game code: PlayerPrefs::GetInt("coins").
//
// Every call forwards to the running world's PreferenceStore service (world.Provide, or SetStore
// here). With no store,
// reads give the fallback and writes are dropped with one warning, so a test world without
// persistence still runs.

#include <cstdint>
#include <string>
#include <string_view>

namespace tq {

class PreferenceStore;

class PlayerPrefs {
public:
  /// Makes `store` the running world's preference store; nullptr detaches. Tests and tools.
  static void SetStore(PreferenceStore* store);
  /// The running world's store, or nullptr.
  static PreferenceStore* Store();

  /// The integer under `key`; `fallback` when missing, of another type, or no store is installed.
  static std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0);
  /// The float under `key`; `fallback` when missing, of another type, or no store is installed.
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  /// The string under `key`; `fallback` when missing, of another type, or no store is installed.
  static std::string GetString(std::string_view key, std::string_view fallback = {});

  /// Stores an integer under `key`, replacing any value of any type. Game code.
  static void SetInt(std::string_view key, std::int32_t value);
  /// Stores a finite float under `key`. Game code.
  static void SetFloat(std::string_view key, float value);
  /// Stores a UTF-8 string under `key`. Game code.
  static void SetString(std::string_view key, std::string_view value);

  /// True when `key` holds a value of any type.
  static bool HasKey(std::string_view key);
  /// Removes `key`.
  static void DeleteKey(std::string_view key);
  /// Removes every key.
  static void DeleteAll();
  /// Writes pending changes now; the frame loop also does this at the end of every frame.
  static void Save();
};

} // namespace tq
