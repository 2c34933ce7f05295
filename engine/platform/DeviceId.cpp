/*
 * Reads the stored id and, if it is absent or malformed, generates and stores a new one.
 * LoadOrCreate separates three cases from ReadExisting: no file, a file that cannot be read, and
 * content to be checked with IsWellFormed. An absent file is created without overwriting, so that
 * starts running at the same time agree on one id.
 */
#include "engine/platform/DeviceId.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tq {
namespace {

namespace fs = std::filesystem;

struct Existing {
  bool found = false;
  std::string text;
  std::string error;
};

Existing ReadExisting(const fs::path& file) {
  Existing out;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    const int error = errno;
    // Only ENOENT means there is no file. Other failures, such as denied permission, count as
    // found with an error, so no new id is made over an existing one.
    out.found = error != ENOENT;
    if (out.found) out.error = std::strerror(error);
    return out;
  }
  out.found = true;
  // A valid file is 33 bytes; read a little more so an overlong one is seen as damaged.
  char buffer[64];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
  if (std::ferror(f)) out.error = std::strerror(errno ? errno : EIO);
  std::fclose(f);
  out.text.assign(buffer, n);
  return out;
}

// Strips one newline at most: 32 digits pass with or without it, but with two newlines 33
// characters remain and the length check fails.
std::string_view StripNewline(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

struct WriteOutcome {
  std::string error;          // empty on success
  bool alreadyExists = false; // IfAbsent only: another start created the file first
};

using Place = AtomicFile::Place;

WriteOutcome WriteAtomically(const fs::path& file, const std::string& text, Place place) {
  WriteOutcome out;
  if (auto r = AtomicFile::Write(file, text, place, &out.alreadyExists); !r) out.error = r.ErrorMessage();
  return out;
}

} // namespace

std::string DeviceId::Generate() {
  std::random_device source;
  std::string hex;
  hex.reserve(kHexDigits);
  // Four rounds of eight digits. The zero padding matters: 0x2a becomes "0000002a", and without it
  // the id would be too short for IsWellFormed.
  for (std::size_t i = 0; i < kHexDigits / 8; ++i) {
    // random_device yields 32 bits per call on every library we build with.
    hex += fmt::format("{:08x}", static_cast<std::uint32_t>(source()));
  }
  return hex;
}

bool DeviceId::IsWellFormed(std::string_view text) {
  if (text.size() != kHexDigits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

Result<std::string> DeviceId::LoadOrCreate(const std::filesystem::path& dataFolder) {
  const fs::path file = dataFolder / kFileName;
  // The second round is reached only when another process created the file first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Existing existing = ReadExisting(file);
    if (!existing.error.empty())
      return Error{fmt::format("device id file '{}' cannot be read: {}", file.string(), existing.error)};
    if (existing.found && IsWellFormed(StripNewline(existing.text))) return std::string(StripNewline(existing.text));

    std::string id;
    // random_device may throw when it has no source; the exception becomes an ordinary error here.
    try {
      id = Generate();
    } catch (const std::exception& e) {
      return Error{fmt::format("device id for '{}': no random source: {}", file.string(), e.what())};
    }
    if (existing.found) {
      Log::Warning(
          "device id file '{}' is damaged ({} bytes that are not an id of {} hex digits); it is replaced by a new id",
          file.string(), existing.text.size(), kHexDigits);
      const WriteOutcome replaced = WriteAtomically(file, id + "\n", Place::Replace);
      if (!replaced.error.empty()) return Error{"device id: " + replaced.error};
      return id;
    }
    // Linking in only if absent lets one of two simultaneous first starts win; the loser drops its
    // own id and reads the winner's in the next round.
    const WriteOutcome created = WriteAtomically(file, id + "\n", Place::IfAbsent);
    if (created.error.empty()) return id;
    // Another start of the game created it between our read and our link: read theirs.
    if (!created.alreadyExists) return Error{"device id: " + created.error};
  }
  return Error{fmt::format("device id file '{}' keeps changing while it is read", file.string())};
}

} // namespace tq
