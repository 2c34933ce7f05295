#pragma once
// A random id for this installation, kept in the data folder so every later start sees the same.
//
// The id is 128 bits from std::random_device written as 32 lowercase hex digits in the file
// "device-id". It identifies an install, not a person or a machine: nothing about the device goes
// into it, and deleting the data folder gives a new one.

#include "engine/core/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tq {

class DeviceId {
public:
  static constexpr std::string_view kFileName = "device-id";
  static constexpr std::size_t kHexDigits = 32;

  /// The id stored in `dataFolder`, made and stored atomically on first use; a damaged file is
  /// replaced by a fresh id with a warning. Error when the folder cannot be read or written.
  /// Engine host, at start; analytics and ads read the value it hands out.
  static Result<std::string> LoadOrCreate(const std::filesystem::path& dataFolder);
  /// A fresh random id (32 lowercase hex digits).
  static std::string Generate();
  /// True when `text` is a well-formed id.
  static bool IsWellFormed(std::string_view text);
};

} // namespace tq
