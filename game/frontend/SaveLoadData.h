#pragma once
// The save file "Gearloft.Data" in the run's data folder: one GameData record in MS-NRBF.
//
// Static and stateless. The classic operations (SaveData, LoadData, FileCheck, RemoveData) log
// as the game always has ("No File Found" as an error); ReadData and SetAsideData are the
// quiet building blocks that DataManager and --print-save use to tell a missing file from a
// damaged one. Writes replace the file atomically, so a crash leaves the old or the new record.

#include "engine/core/Result.h"
#include "game/frontend/GameData.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

class SaveLoadData {
public:
  /// Name of the save file inside the data folder.
  static constexpr std::string_view fileName = "Gearloft.Data";
  /// Largest save file read, in bytes; the record itself is a few hundred.
  static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 20;

  /// DataFolder::Current() / "Gearloft.Data"; empty while no data folder is set.
  static std::filesystem::path Path();

  /// Writes `data` as the whole file, replacing any old one. A failure is logged as an error
  /// naming the file and returned.
  static tq::Result<void> SaveData(const GameData& data);
  /// The record in the file, or nothing: a missing file logs the error "No File Found"; a file
  /// that cannot be read, or whose root is not a GameData, logs an error naming the file.
  static std::optional<GameData> LoadData();
  /// True when the file exists.
  static bool FileCheck();
  /// When the file exists, deletes it and then every preference key; otherwise logs the error
  /// "No File Found" and changes nothing. A file that cannot be deleted is logged and the
  /// preferences are kept.
  static void RemoveData();

  /// Reads the file without logging or changing anything: the record, or an error naming the
  /// file (missing, unreadable, not MS-NRBF, not a GameData, members missing or mistyped). When
  /// given, `unreadable` is set when the file exists but could not be read at all (permissions,
  /// a folder or a symlink loop in its place): such a file is not damaged and must stay as it is.
  static tq::Result<GameData> ReadData(bool* unreadable = nullptr);
  /// Decodes the bytes of a save file; `source` names them in errors. What ReadData does after
  /// reading.
  static tq::Result<GameData> Decode(std::span<const std::uint8_t> bytes, std::string_view source);
  /// Renames the file to "Gearloft.Data.damaged-<UTC time>" (with "-2", "-3"... when taken) so a
  /// fresh record can be written without losing it; returns the new path. Logs nothing.
  static tq::Result<std::filesystem::path> SetAsideData();
};
