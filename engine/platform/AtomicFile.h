#pragma once
// Whole-file writes that a crash or a kill can never leave half done: the bytes go to a synced
// temporary beside the file ("<file>.tmp-XXXXXX"), which then replaces the file in one step.

#include "engine/core/Result.h"

#include <filesystem>
#include <string_view>

namespace tq {

class AtomicFile {
public:
  /// Name prefix of the temporaries, after the file's own name (for cleaning up after a kill).
  static constexpr std::string_view kTemporaryMark = ".tmp-";
  static constexpr std::size_t kTemporaryRandomLength = 6;

  enum class Place {
    Replace,  // rename over the old file
    IfAbsent, // link in only if no file exists yet (a file made meanwhile by another process wins)
  };

  /// Writes `bytes` as the new content of `file`. With Place::IfAbsent and a file already there,
  /// fails and sets `*alreadyExists`.
  static Result<void> Write(const std::filesystem::path& file, std::string_view bytes, Place place = Place::Replace,
                            bool* alreadyExists = nullptr);

  /// Renames a damaged file aside to "<file>.damaged-<UTC time>" ("-2", "-3", ... when taken) so
  /// that nothing overwrites it; returns the new path.
  static Result<std::filesystem::path> SetAside(const std::filesystem::path& file);
  /// Writes `bytes` (the content of `file` as it was read) to a new "<file>.damaged-<UTC time>"
  /// beside it, leaving `file` itself as it is; returns the new path.
  static Result<std::filesystem::path> KeepCopy(const std::filesystem::path& file, std::string_view bytes);

  /// Removes the temporaries that writes killed before their rename left in `folder`:
  /// "<name>.tmp-XXXXXX" of this writer and "<name>.tmp-<process id>" of older builds. With
  /// `onlyFor`, only those of that file name. Nothing else is touched; failures are ignored (a
  /// leftover costs only space). Returns how many were removed.
  static int RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view onlyFor = {});
};

} // namespace tq
