/*
 * Places a complete file under its final name in one step. Write fills a temporary next to the
 * target, syncs it, renames or hard-links it into place and then syncs the folder. KeepCopy is
 * built on Write and tries numbered names until one is free, while SetAside moves the file itself.
 * RemoveStaleTemporaries recognises leftovers by the mark and tail length that Write builds its
 * temporary names from, so the two must change together.
 */
#include "engine/platform/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tq {
namespace {

// The error number is passed in as a value, so cleanup calls made after the failure cannot change
// the message.
Error Failure(std::string_view what, const std::string& path, int error) {
  return Error{fmt::format("{} '{}': {}", what, path, std::strerror(error))};
}

// Returns 0 or the errno of the failed write. The kernel may take fewer bytes than offered: if 4
// of 10 are accepted, the next round offers the remaining 6. Empty input succeeds without a call.
int WriteAll(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

} // namespace

Result<std::filesystem::path> AtomicFile::SetAside(const std::filesystem::path& file) {
  const std::string base = file.string() + ".damaged-" + UtcStamp();
  std::string target = base;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link also counts as a taken name.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n)
    target = base + "-" + std::to_string(n);
  if (std::rename(file.c_str(), target.c_str()) != 0)
    return Error{fmt::format("'{}' cannot be moved aside to '{}': {}", file.string(), target, std::strerror(errno))};
  return std::filesystem::path(target);
}

Result<std::filesystem::path> AtomicFile::KeepCopy(const std::filesystem::path& file, std::string_view bytes) {
  const std::string base = file.string() + ".damaged-" + UtcStamp();
  std::string target = base;
  for (int n = 2;; ++n) {
    bool taken = false;
    // No check for a free name comes first: the link inside Write decides, so two processes in the
    // same second end up with different names.
    Result<void> written = Write(target, bytes, Place::IfAbsent, &taken);
    if (written) return std::filesystem::path(target);
    // Only a taken name is worth another try; a full disk would fail under every name. The bound
    // ends the loop after 1000 names.
    if (!taken || n > 1000)
      return Error{fmt::format("a copy of '{}' cannot be kept: {}", file.string(), written.ErrorMessage())};
    target = base + "-" + std::to_string(n);
  }
}

namespace {

// Accepts six letters or digits, or digits alone of whatever length: "a1B2c3" and "48213" pass,
// "backup1" does not.
bool IsTemporaryTail(std::string_view tail) {
  if (tail.empty()) return false;
  bool digits = true;
  for (char c : tail) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    digits = digits && std::isdigit(static_cast<unsigned char>(c));
  }
  return tail.size() == AtomicFile::kTemporaryRandomLength || digits;
}

} // namespace

int AtomicFile::RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view onlyFor) {
  namespace fs = std::filesystem;
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The last mark counts, so "a.tmp-b.tmp-123456" belongs to "a.tmp-b". A mark at position 0
    // leaves no file name and is skipped.
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) continue;
    if (!onlyFor.empty() && std::string_view(name).substr(0, mark) != onlyFor) continue;
    if (!IsTemporaryTail(std::string_view(name).substr(mark + kTemporaryMark.size()))) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || typeError) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

Result<void> AtomicFile::Write(const std::filesystem::path& file, std::string_view bytes, Place place,
                               bool* alreadyExists) {
  if (alreadyExists) *alreadyExists = false;
  std::string pattern = file.string() + std::string(kTemporaryMark) + std::string(kTemporaryRandomLength, 'X');
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkostemp overwrites the X's in place, which is why the pattern was copied into a writable,
  // null-terminated buffer.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Failure("cannot create temporary file", pattern, errno);
  const std::string temporary(name.data());

  int error = WriteAll(fd, bytes);
  // The data must be on disk before the name points to it, or a crash could leave the final name
  // with missing content. The descriptor is closed either way, and the first error is the one
  // reported.
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return Failure("cannot write", temporary, error);
  }

  // link fails with EEXIST when the name is taken, while rename replaces it; both are a single
  // step for other processes.
  const bool placed = place == Place::IfAbsent ? ::link(temporary.c_str(), file.c_str()) == 0
                                               : std::rename(temporary.c_str(), file.c_str()) == 0;
  const int placeError = placed ? 0 : errno;
  // After a link the data has two names, so the temporary one goes whether or not the link worked.
  // A successful rename has already used it up. The errno was saved above because unlink may
  // change it.
  if (place == Place::IfAbsent || !placed) ::unlink(temporary.c_str());
  if (!placed) {
    if (alreadyExists) *alreadyExists = placeError == EEXIST;
    return Failure(place == Place::IfAbsent ? "cannot create" : "cannot replace", file.string(), placeError);
  }

  // The new name is durable only once the folder's entry is on disk too.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // From here on an error means the new content is in place but may not survive a power loss;
  // alreadyExists stays false.
  if (dir < 0) return Failure("cannot open folder to sync it", folder.string(), errno);
  const bool synced = ::fsync(dir) == 0 || errno == EINVAL; // some file systems cannot sync folders
  const int syncError = errno;
  ::close(dir);
  if (!synced) return Failure("cannot sync folder", folder.string(), syncError);
  return {};
}

} // namespace tq
